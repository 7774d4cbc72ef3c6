#include "search/scoring.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace tolvane::search {
namespace {

// The best candidate of an entry computed the long way: every text scored on its own.
std::optional<std::int32_t> best_of_every_text(const SearchEntry& entry, const std::string& query) {
  std::optional<std::int32_t> best;
  const auto keep = [&](std::optional<std::int32_t> score, std::int32_t less, std::int32_t divide) {
    if (!score) return;
    const std::int32_t weighted = *score / divide - less;
    if (!best || weighted > *best) best = weighted;
  };
  keep(score_text(query, entry.name), 0, 1);
  keep(score_text(query, entry.second_name), 0, 1);
  for (const std::string& keyword : entry.keywords) keep(score_text(query, keyword), 400, 1);
  for (const std::string& term : entry.vocabulary_terms) keep(score_text(query, term), 700, 1);
  keep(score_text(query, entry.summary), 0, 3);
  keep(score_text(query, entry.description), 0, 3);
  return best;
}

SearchEntry entry_named(std::string name) {
  SearchEntry entry;
  entry.name = std::move(name);
  return entry;
}

TEST(ScoreDocument, PassingOverWeakerTextsNeverChangesTheScore) {
  // Each entry has a text that wins for some query only by a little, next to texts that tie.
  std::vector<SearchEntry> entries(4);
  entries[0].name = "photo editor";
  entries[0].keywords = {"photo", "editing", ""};
  entries[0].vocabulary_terms = {"edit", "photograph"};
  entries[0].summary = "photo";
  entries[0].description = "edit photos and more";
  entries[1].second_name = "notes";
  entries[1].keywords = {"note"};
  entries[1].summary = "keep notes";
  entries[1].description = "notes";
  entries[2].name = "xnotesx";
  entries[2].summary = "notes";
  entries[2].vocabulary_terms = {"notes"};
  entries[3].name = "محرر الصور";
  entries[3].keywords = {"صور", "محرر"};
  entries[3].description = "محرر الصور السريع";
  // Texts that beat the best before them by exactly one point, for the query "ab": a summary
  // worth a third of 5997 (1999) after a name worth 1998; a keyword worth 7999 - 400 after one
  // worth 7998 - 400; a second name worth 7999 after a name worth 7992.
  SearchEntry third = entry_named("axb");
  third.summary = "xy ab";
  SearchEntry keyword;
  keyword.keywords = {"abxx", "abx"};
  SearchEntry second = entry_named("abxxxxxxxx");
  second.second_name = "abx";
  EXPECT_EQ(score_document(third, "ab"), 1999);
  EXPECT_EQ(score_document(keyword, "ab"), 7599);
  EXPECT_EQ(score_document(second, "ab"), 7999);
  entries.insert(entries.end(), {third, keyword, second});
  for (const SearchEntry& entry : entries) {
    for (const std::string query :
         {"photo", "pho", "edit", "ed", "notes", "note", "n", "o", "xs", "محرر", "صور", "م", "ر ص", "zz", "ab"}) {
      EXPECT_EQ(score_document(entry, query), best_of_every_text(entry, query))
          << "query '" << query << "' name '" << entry.name << "'";
    }
  }
}

TEST(ScoreText, LengthPenaltyCountsCharactersOfLongMultibyteTexts) {
  // Lengths that are not multiples of eight bytes, with two- and three-byte characters.
  std::string arabic = "م";
  for (int i = 0; i < 60; ++i) arabic += "ب";
  EXPECT_EQ(score_text("م", arabic), 8000 - 60);
  std::string mixed = "a";
  for (int i = 0; i < 37; ++i)
    mixed +=
        "\xe4\xb8\xad"
        "b";  // 中b
  EXPECT_EQ(score_text("a", mixed), 8000 - 74);
  EXPECT_EQ(score_text("ab", mixed), 2000 - 73 - 1);  // one character skipped
}

}  // namespace
}  // namespace tolvane::search
