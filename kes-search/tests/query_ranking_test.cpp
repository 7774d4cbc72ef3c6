#include "search/query.h"

#include "search/keyboard_layout.h"
#include "search/normalize.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

namespace tolvane::search {
namespace {

// A catalog with many equal scores: few distinct names, several groups, some documents without
// full weight and keywords, summaries and second names that match in the weaker tiers.
std::vector<SearchDocument> tied_catalog(std::size_t count) {
  const std::vector<std::string> names = {"Photo", "Photo Editor", "Photos", "Editor Pro",
                                          "Paint", "محرر الصور",   "Notes",  "Sketch"};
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

// The same with whether each hit's own texts hold the query.
using FlatHeld = std::vector<std::pair<int, std::vector<std::tuple<std::size_t, std::int32_t, bool>>>>;

FlatHeld flatten_held(const std::vector<SearchGroup>& groups) {
  FlatHeld flat;
  for (const SearchGroup& group : groups) {
    std::vector<std::tuple<std::size_t, std::int32_t, bool>> hits;
    for (const SearchHit& hit : group.hits) hits.emplace_back(hit.index, hit.score, hit.holds_query);
    flat.emplace_back(group.group, std::move(hits));
  }
  return flat;
}

// Whether one of the entry's own texts holds the normalised query, worked out the long way: the
// query occurs in it, or each word of the query begins one of its words.
bool own_text_holds(const SearchEntry& entry, const std::string& query) {
  const auto words = [](std::string_view text) {
    std::vector<std::string_view> out;
    for (std::size_t start = 0; start <= text.size();) {
      const std::size_t end = std::min(text.find(' ', start), text.size());
      if (end > start) out.push_back(text.substr(start, end - start));
      start = end + 1;
    }
    return out;
  };
  const auto holds = [&](const std::string& text) {
    if (text.find(query) != std::string::npos) return true;
    const std::vector<std::string_view> text_words = words(text);
    for (const std::string_view word : words(query)) {
      if (std::none_of(text_words.begin(), text_words.end(),
                       [&](std::string_view candidate) { return candidate.starts_with(word); })) {
        return false;
      }
    }
    return true;
  };
  return holds(entry.name) || holds(entry.second_name) ||
         std::any_of(entry.keywords.begin(), entry.keywords.end(), holds) || holds(entry.summary) ||
         holds(entry.description);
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
      EXPECT_EQ(flatten(search(index, query, limit, {"d4"})), expected) << query << " limit " << limit;
    }
  }
}

TEST(SearchRanking, AKeyboardReadingOnePointBetterReplacesTheScore) {
  // "sbl" meets the keyword in the substring tier (3999 - 400); its reading "سلام" meets the
  // second name in the same tier with the full length penalty (3800 - 200), one point more.
  SearchDocument document;
  document.id = "a";
  document.second_name =
      "x"
      "سلام" +
      std::string(199, 'x');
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

SearchDocument session_doc(std::string name, std::string second_name, std::string summary,
                           std::vector<std::string> keywords, std::uint8_t group = 1, bool full_weight = true) {
  static int next_id = 0;
  SearchDocument document;
  document.id = std::string("d").append(std::to_string(next_id++));
  document.name = std::move(name);
  document.second_name = std::move(second_name);
  document.summary = std::move(summary);
  document.description = document.summary + " and more";
  document.keywords = std::move(keywords);
  document.group = group;
  document.full_weight = full_weight;
  return document;
}

// Names, keywords and texts in both scripts, words in either order, vocabulary names and a
// document found only through a keyboard reading or an in-order match.
std::vector<SearchDocument> session_catalog() {
  return {
      session_doc("Vellum Photo Editor", "Crop Tool", "Edit photos with layers and masks", {"photo", "raw"}),
      session_doc("Notes Vellum", "", "Keep your notes in sync", {"markdown"}, 2),
      session_doc("Photo Studio Pro", "\u0645\u062d\u0631\u0631 \u0627\u0644\u0635\u0648\u0631", "",
                  {"image", "\u0635\u0648\u0631"}),
      session_doc(
          "\u0645\u062f\u064a\u0631 \u0627\u0644\u0645\u0644\u0641\u0627\u062a", "Files",
          "\u0645\u062f\u064a\u0631 \u0627\u0644\u0645\u0644\u0641\u0627\u062a \u0627\u0644\u0633\u0631\u064a\u0639",
          {"files"}, 3),
      session_doc("Brush Tool", "", "Paint with brushes", {"brush"}),
      session_doc("Gaussian Blur", "", "Soften an image with a gaussian blur", {"blur", "filter"}, 1, false),
      session_doc("\u0644\u0627\u0645 \u0633\u0644\u0627\u0645", "", "", {"salam"}),
      session_doc("Fotoedit", "", "Photo editing in order", {"fe"}),
      session_doc("Budget Tasks", "Timer", "Plan your week", {"calendar", "tasks"}, 4),
      session_doc("Lumen Reader", "", "Read and annotate documents", {"pdf", "\u0642\u0627\u0631\u0626"}),
  };
}

// Every prefix that ends on a character boundary, in typing order.
std::vector<std::string> typed(const std::string& query) {
  std::vector<std::string> out;
  for (std::size_t end = 1; end <= query.size(); ++end) {
    if (end < query.size() && (static_cast<unsigned char>(query[end]) & 0xC0) == 0x80) continue;
    out.push_back(query.substr(0, end));
  }
  return out;
}

TEST(SearchSession, EveryKeystrokeFindsWhatASearchOnItsOwnFinds) {
  const SearchIndex index = build_search_index(session_catalog());
  const std::vector<std::string> preferred = {"d3", "d1"};
  // Each sequence is typed into one session: whole queries one character at a time, with
  // corrections, spaces, emptied fields and texts typed on the other keyboard layout, among them
  // lam then alef, whose reading is not an extension of lam's.
  const std::vector<std::vector<std::string>> sequences = {
      typed("vellum photo editor"),
      typed("notes vellum"),
      typed("photo ed"),
      {"ph", "pho", "ph", "p", "", "g", "ga", "gaussian  b", "gaussian  bl"},
      typed("fotoedtr"),
      typed("lpvv hgwb,"),
      typed("\u0645\u062f\u064a\u0631 \u0627\u0644\u0645\u0644\u0641\u0627\u062a"),
      typed("\u0644\u0627\u0645"),
      typed("\u0633\u0644\u0627\u0645 x"),
      typed("bgl sgh"),
      typed("Files!!  MANAGER"),
      {"a", std::string(600, 'a'), "aa", "aaa"},
  };
  for (const std::size_t limit : {std::size_t{1}, std::size_t{3}, std::size_t{100}}) {
    for (const std::vector<std::string>& sequence : sequences) {
      SearchSession session(index);
      for (const std::string& query : sequence) {
        EXPECT_EQ(flatten(session.search(query, limit, preferred)), flatten(search(index, query, limit, preferred)))
            << "\"" << query << "\" limit " << limit;
      }
    }
  }
}

// Words of both scripts, accented and composed forms, shared beginnings and names of the
// vocabulary, from which the corpus and the queries below are drawn.
const std::vector<std::string> kWords = {
    "photo",  "photos",   "photon", "editor", "edit",       "layers",    "layer",         "paint",    "brush",
    "blur",   "gaussian", "crop",   "tool",   "notes",      "note",      "sync",          "files",    "file",
    "studio", "pro",      "café",   "cafe",   "naïve",      "Ünïcode",   "straße",        "İstanbul", "ⅻ",
    "x1",     "2024",     "a",      "محرر",   "الصور",      "صور",       "ملاحظات",       "ملفات",    "سلام",
    "لا",     "مدير",     "إضاءة",  "تحرير",  "Brush Tool", "Crop Tool", "Gaussian Blur",
};

std::string random_text(std::mt19937& random, std::size_t most_words) {
  const std::size_t count = std::uniform_int_distribution<std::size_t>(0, most_words)(random);
  std::string text;
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) text += (random() % 5 == 0) ? ", " : " ";
    text += kWords[random() % kWords.size()];
  }
  return text;
}

// A word as typed with a slip: a letter dropped, doubled or swapped with the next (on bytes, so
// that Arabic words sometimes break into ill-formed text too).
std::string slipped(std::mt19937& random, std::string word) {
  if (word.size() < 2) return word;
  const std::size_t at = random() % (word.size() - 1);
  switch (random() % 3) {
    case 0:
      word.erase(at, 1);
      break;
    case 1:
      word.insert(at, 1, word[at]);
      break;
    default:
      std::swap(word[at], word[at + 1]);
  }
  return word;
}

TEST(SearchSession, TypingOverAGeneratedCatalogFindsWhatFullScoringFinds) {
  std::mt19937 random(58);
  std::vector<SearchDocument> documents;
  for (std::size_t i = 0; i < 300; ++i) {
    SearchDocument document;
    document.id = std::string("g").append(std::to_string(i % 290));  // a few ids twice
    document.name = i % 17 == 0 ? kWords[kWords.size() - 1 - i % 3] : random_text(random, 3);
    document.second_name = i % 4 == 0 ? random_text(random, 2) : "";
    document.summary = random_text(random, 8);
    document.description = random_text(random, 12);
    for (std::size_t k = random() % 3; k > 0; --k) document.keywords.push_back(random_text(random, 2));
    document.full_weight = i % 9 != 0;
    document.group = static_cast<std::uint8_t>(i % 3);
    // Texts that repeat another of the document's, which the index stores once.
    if (i % 5 == 1) document.description = document.summary;
    if (i % 7 == 2) document.keywords.push_back(document.name);
    if (i % 11 == 3) document.second_name = document.name;
    if (i % 13 == 4) document.summary = document.keywords.empty() ? document.name : document.keywords.front();
    documents.push_back(std::move(document));
  }
  const SearchIndex index = build_search_index(documents);
  // The entries alone: every text of every entry compared, without masks or text stores.
  SearchIndex bare;
  bare.documents = index.documents;
  bare.entries = index.entries;
  bare.by_id = index.by_id;

  std::vector<std::string> queries;
  for (std::size_t i = 0; i < 120; ++i) {
    const std::string& word = kWords[random() % kWords.size()];
    const std::string& other = kWords[random() % kWords.size()];
    switch (i % 6) {
      case 0:
        queries.push_back(word + " " + other);
        break;
      case 1:
        queries.push_back(slipped(random, word));
        break;
      case 2:
        queries.push_back(latin_layout_to_arabic(word));  // Latin keys pressed on the Arabic layout
        break;
      case 3:
        queries.push_back(arabic_layout_to_latin(word) + " " + slipped(random, other));
        break;
      case 4:
        queries.push_back(other + " " + word.substr(0, 1 + random() % word.size()));
        break;
      default:
        queries.push_back(random_text(random, 3));
    }
  }
  const std::vector<std::string> preferred = {"g7", "g3", "g100"};
  std::size_t found = 0;
  std::size_t holding = 0;
  for (const std::string& query : queries) {
    SearchSession session(index);
    for (const std::string& prefix : typed(query)) {
      const std::vector<SearchGroup> groups = search(bare, prefix, 1000, preferred);
      const FlatHeld expected = flatten_held(groups);
      ASSERT_EQ(flatten_held(search(index, prefix, 1000, preferred)), expected) << "\"" << prefix << "\"";
      ASSERT_EQ(flatten_held(session.search(prefix, 1000, preferred)), expected) << "typing \"" << prefix << "\"";
      found += expected.empty() ? 0 : 1;
      const std::string normalized = normalize_text(prefix);
      for (const SearchGroup& group : normalized.empty() ? std::vector<SearchGroup>() : groups) {
        for (const SearchHit& hit : group.hits) {
          ASSERT_EQ(hit.holds_query, own_text_holds(index.entries[hit.index], normalized))
              << "\"" << prefix << "\" document " << hit.index;
          holding += hit.holds_query ? 1 : 0;
        }
      }
    }
  }
  // The queries find things, and both ways, so that the comparisons mean something.
  EXPECT_GT(found, 200U);
  EXPECT_GT(holding, 1000U);
}

TEST(SearchSession, IndexWithoutItsSearchFormGivesTheSameResults) {
  // An index put together by hand lacks the masks and text stores; the session then reads the
  // entries and still narrows correctly.
  SearchIndex built = build_search_index(session_catalog());
  SearchIndex bare;
  bare.documents = built.documents;
  bare.entries = built.entries;
  bare.by_id = built.by_id;
  for (const std::string& query : {std::string("photo editor"), std::string("lpvv hgwb,")}) {
    SearchSession session(bare);
    for (const std::string& prefix : typed(query)) {
      EXPECT_EQ(flatten(session.search(prefix, 100, {})), flatten(search(built, prefix, 100, {}))) << prefix;
    }
  }
}

}  // namespace
}  // namespace tolvane::search
