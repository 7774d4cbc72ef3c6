// The field search: the words and keyboard readings it goes by, and its answers as a query is
// typed and erased beside the same answers worked out the long way from the ranked search.

#include "search/field_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "search/keyboard_layout.h"
#include "search/normalize.h"
#include "search/query.h"

namespace tolvane::search {
namespace {

TEST(SplitWords, SplitsAtRunsOfWhiteSpaceOnly) {
  struct Case {
    std::string text;
    std::vector<std::string_view> words;
  };
  const std::vector<Case> cases = {
      {"", {}},
      {" \t\n ", {}},
      {"one", {"one"}},
      {"  two  words ", {"two", "words"}},
      {"a\u00A0b\u3000c\u2028d\u0085e", {"a", "b", "c", "d", "e"}},
      {"a\u200Bb", {"a\u200Bb"}},           // a zero-width space is no White_Space
      {"a\xE2\x80 b", {"a\xE2\x80", "b"}},  // an ill-formed byte belongs to its word
      {"تحرير الصور", {"تحرير", "الصور"}},
  };
  for (const Case& c : cases) EXPECT_EQ(split_words(c.text), c.words) << testing::PrintToString(c.text);
}

TEST(LayoutReadings, LeaveOutEmptyReadingsAndRepeats) {
  // "فيديو" typed on the Latin keys, and "video" typed on the Arabic ones.
  EXPECT_EQ(layout_readings("td]d,", normalize_text("td]d,")), std::vector<std::string>{"فيديو"});
  EXPECT_EQ(layout_readings("\u0631\u0647\u064A\u062B\u062E", "\u0631\u0647\u064A\u062B\u062E"),
            std::vector<std::string>{"video"});
  // Digits read as themselves on both layouts: no reading differs from the query.
  EXPECT_TRUE(layout_readings("42", "42").empty());
  EXPECT_TRUE(layout_readings("!?", "").empty());
}

SearchDocument document(std::string id, std::string name, std::string summary, std::vector<std::string> keywords) {
  SearchDocument made;
  made.id = std::move(id);
  made.name = std::move(name);
  made.summary = std::move(summary);
  made.keywords = std::move(keywords);
  made.group = 1;
  return made;
}

// What the field search finds, worked out the long way: the ranked search's hits, kept where
// app_matches_query holds for the query or, failing that, for one of its keyboard readings, or
// all of them when neither holds anywhere.
std::vector<std::size_t> ranked_the_long_way(const std::vector<SearchDocument>& documents, const std::string& query) {
  const std::string normalized = normalize_text(query);
  std::vector<std::size_t> ranked;
  if (normalized.empty()) {
    for (std::size_t i = 0; i < documents.size(); ++i) ranked.push_back(i);
    return ranked;
  }
  const SearchIndex index = build_search_index(documents);
  for (const SearchGroup& group : search(index, query, documents.size(), {})) {
    for (const SearchHit& hit : group.hits) ranked.push_back(hit.index);
  }
  const auto kept = [&](const std::vector<std::string>& forms) {
    std::vector<std::size_t> found;
    for (const std::size_t position : ranked) {
      if (std::any_of(forms.begin(), forms.end(),
                      [&](const std::string& form) { return app_matches_query(documents[position], form); })) {
        found.push_back(position);
      }
    }
    return found;
  };
  if (std::vector<std::size_t> found = kept({normalized}); !found.empty()) return found;
  if (std::vector<std::size_t> found = kept(layout_readings(query, normalized)); !found.empty()) return found;
  return ranked;
}

TEST(FieldSearch, AnswersAsTheRankedSearchKeptToTheFieldsThatHoldTheQuery) {
  // Fields whose ends meet the next one's start, words split between fields, a field that repeats
  // another, Arabic and accented texts, and a document only the other keyboard layout finds.
  const std::vector<SearchDocument> documents = {
      document("alpha", "Alpha 12", "edit beta photos", {"تحرير الصور", "Tools"}),
      document("beta", "Beta Café", "Beta Café", {"Beta Café"}),
      document("gamma", "Gamma", "Photo editor with layers", {"Media", "masks"}),
      document("delta", "Delta Notes", "Keep notes in sync", {"Ünïcode notes"}),
      document("video", "فيديو", "Cut videos", {"مونتاج"}),
      document("empty", "", "", {}),
  };
  FieldSearch searched(documents);
  FieldSearch ranked(documents);
  std::vector<std::string> typing;
  for (const std::string query : {"photo layers", "beta café", "notes sync", "td]d,", "phoot", "تحرير الصور", "zzz",
                                  "e", "edit beta", "layers masks", "cafe 12"}) {
    std::vector<std::string> typed;
    for (std::size_t end = 1; end <= query.size(); ++end) {
      if (end < query.size() && (static_cast<unsigned char>(query[end]) & 0xC0) == 0x80) continue;
      typed.push_back(query.substr(0, end));
    }
    typing.insert(typing.end(), typed.begin(), typed.end());
    typing.insert(typing.end(), typed.rbegin() + 1, typed.rend());  // then erased
    typing.emplace_back("");
  }
  typing.push_back(std::string(513, 'a'));
  for (const std::string& query : typing) {
    const std::vector<std::size_t> expected = ranked_the_long_way(documents, query);
    EXPECT_EQ(ranked.rank(query), expected) << '"' << query << '"';
    std::vector<std::size_t> ascending = expected;
    std::sort(ascending.begin(), ascending.end());
    EXPECT_EQ(searched.matches(query), ascending) << '"' << query << '"';
    EXPECT_EQ(ranked.matches(query), ascending) << '"' << query << '"';
  }
  // Moved, it answers as before.
  FieldSearch moved = std::move(ranked);
  EXPECT_EQ(moved.rank("phot"), ranked_the_long_way(documents, "phot"));
  EXPECT_EQ(moved.index().documents.size(), documents.size());
}

}  // namespace
}  // namespace tolvane::search
