#include "search/query.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace tolvane::search {
namespace {

// A catalog with many equal scores: few distinct names, several groups, some documents without
// full weight and keywords, summaries and second names that match in the weaker tiers.
std::vector<SearchDocument> tied_catalog(std::size_t count) {
  const std::vector<std::string> names = {"Photo", "Photo Editor", "Photos", "Editor Pro",
                                          "Paint", "محرر الصور", "Notes", "Sketch"};
  std::vector<SearchDocument> documents;
  for (std::size_t i = 0; i < count; ++i) {
    SearchDocument document;
    document.id = std::string("d").append(std::to_string(i));
    document.name = names[i % names.size()];
    document.second_name = i % 5 == 0 ? "Layers" : "";
    document.summary = i % 3 == 0 ? "Edit photos with layers" : "ملاحظاتك متزامنة";
    document.keywords = {i % 2 ? "photo" : "notes", "raw"};
    document.full_weight = i % 7 != 0;
    document.group = static_cast<std::uint8_t>(i % 4 == 3 ? 9 : i % 3);
    documents.push_back(std::move(document));
  }
  return documents;
}

// Each group as (group number, [(position, score) ...]).
using Flat = std::vector<std::pair<int, std::vector<std::pair<std::size_t, std::int32_t>>>>;

Flat flatten(const std::vector<SearchGroup>& groups) {
  Flat flat;
  for (const SearchGroup& group : groups) {
    std::vector<std::pair<std::size_t, std::int32_t>> hits;
    for (const SearchHit& hit : group.hits) hits.emplace_back(hit.index, hit.score);
    flat.emplace_back(group.group, std::move(hits));
  }
  return flat;
}

TEST(SearchRanking, EveryGroupIsBestFirstWithEqualScoresByPosition) {
  const SearchIndex index = build_search_index(tied_catalog(300));
  for (const std::string query : {"p", "photo", "ed", "محرر", "lpvv", "raw", "s"}) {
    const auto groups = search(index, query, 1000, {"d4", "d9"});
    ASSERT_FALSE(groups.empty()) << query;
    for (const SearchGroup& group : groups) {
      for (std::size_t i = 1; i < group.hits.size(); ++i) {
        const SearchHit& a = group.hits[i - 1];
        const SearchHit& b = group.hits[i];
        EXPECT_TRUE(a.score > b.score || (a.score == b.score && a.index < b.index))
            << query << " group " << int{group.group} << " at " << i;
      }
    }
  }
}

TEST(SearchRanking, ALimitKeepsTheFirstHitsOfTheFullOrder) {
  const SearchIndex index = build_search_index(tied_catalog(300));
  for (const std::string query : {"p", "photo", "ed", "lpvv"}) {
    const Flat full = flatten(search(index, query, 1000, {"d4"}));
    for (const std::size_t limit : {1, 2, 7, 31, 32, 33, 74, 75, 76, 500}) {
      Flat expected = full;
      for (auto& [group, hits] : expected) {
        if (hits.size() > limit) hits.resize(limit);
      }
      EXPECT_EQ(flatten(search(index, query, limit, {"d4"})), expected)
          << query << " limit " << limit;
    }
  }
}

TEST(SearchRanking, AKeyboardReadingOnePointBetterReplacesTheScore) {
  // "sbl" meets the keyword in the substring tier (3999 - 400); its reading "سلام" meets the
  // second name in the same tier with the full length penalty (3800 - 200), one point more.
  SearchDocument document;
  document.id = "a";
  document.second_name = "x" "سلام" + std::string(199, 'x');
  document.keywords = {"xsbl"};
  document.group = 1;
  const SearchIndex index = build_search_index({document});
  EXPECT_EQ(flatten(search(index, "sbl", 10, {})), (Flat{{1, {{0, 3600}}}}));
}

TEST(SearchRanking, SearchesOfOtherIndexesLeaveNoTrace) {
  const SearchIndex large = build_search_index(tied_catalog(400));
  const SearchIndex small = build_search_index(tied_catalog(9));
  const Flat large_first = flatten(search(large, "p", 1000, {}));
  const Flat small_first = flatten(search(small, "photo", 1000, {}));
  EXPECT_EQ(flatten(search(small, "photo", 1000, {})), small_first);
  EXPECT_EQ(flatten(search(large, "p", 1000, {})), large_first);
  EXPECT_EQ(flatten(search(small, "photo", 1000, {})), small_first);
  EXPECT_TRUE(search(build_search_index({}), "p", 10, {}).empty());
}

TEST(SearchRanking, ThreadsSearchOneIndexAtOnce) {
  const SearchIndex index = build_search_index(tied_catalog(300));
  const std::vector<std::string> queries = {"p", "photo", "lpvv", "محرر"};
  std::vector<Flat> expected;
  for (const std::string& query : queries) expected.push_back(flatten(search(index, query, 50, {})));
  std::vector<std::vector<Flat>> found(4);
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < found.size(); ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 20; ++round) {
        for (const std::string& query : queries) found[t].push_back(flatten(search(index, query, 50, {})));
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (const std::vector<Flat>& results : found) {
    ASSERT_EQ(results.size(), 20 * queries.size());
    for (std::size_t i = 0; i < results.size(); ++i) EXPECT_EQ(results[i], expected[i % queries.size()]);
  }
}

}  // namespace
}  // namespace tolvane::search
