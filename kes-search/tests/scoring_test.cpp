#include "search/scoring.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tolvane::search {
namespace {

struct TextCase {
  std::string query;
  std::string text;
  std::optional<std::int32_t> expected;
};

TEST(ScoreText, EveryTierAndItsPenalty) {
  const std::vector<TextCase> cases = {
      {"photo", "photo", 10000},
      {"pho", "photo editor", 7991},       // prefix, d = 9
      {"edit pho", "photo editor", 5996},  // word prefixes in any order
      {"ed ed", "photo editor", 5993},     // one text word serves two query words
      {"oto", "photo editor", 3991},       // substring
      {"pedt", "photo editor", 1986},      // in order: d = 8, six skipped
      {"p e", "photo editor", 5991},       // both begin words
      {"pt", "photo", 1995},               // in order, skipped h and o; d = 3
      {"tp", "photo", std::nullopt},       // out of order
      {"xyz", "photo", std::nullopt},
      {"photo editor pro", "photo", std::nullopt},  // query longer than the text
      {"photo", "", std::nullopt},
      {"", "", std::nullopt},
      {"", "abc", 7997},     // every text starts with nothing
      {"   ", "abc", 6000},  // no words: the word test holds; d clamps at 0
      {"مح", "محرر الصور", 7992},
      {"الص", "محرر الصور", 5993},
      {"رر", "محرر الصور", 3992},
      {"مص", "محرر الصور", 1986},  // Arabic letters count as one character each
      {"ab", "a\u00A0b", 1998},    // NBSP separates words and counts as skipped
  };
  for (const TextCase& c : cases) {
    EXPECT_EQ(score_text(c.query, c.text), c.expected) << "query '" << c.query << "' text '" << c.text << "'";
  }
}

TEST(ScoreText, LengthPenaltyStopsAtTwoHundred) {
  const std::string long_text = "a" + std::string(299, 'b');
  EXPECT_EQ(score_text("a", long_text), 7800);
  EXPECT_EQ(score_text("b", long_text), 3800);  // substring
  // Skipped characters are capped too: 1 query character found after 299 others.
  const std::string late = std::string(299, 'x') + "yz";
  EXPECT_EQ(score_text("yz", late), 3800);
  EXPECT_EQ(score_text("xz", std::string(250, 'q') + "x" + std::string(250, 'q') + "z"), 2000 - 200 - 200);
}

SearchEntry entry_with(std::string name) {
  SearchEntry entry;
  entry.name = std::move(name);
  return entry;
}

TEST(ScoreDocument, TakesTheBestCandidateWithItsWeight) {
  SearchEntry keyword = entry_with("photo editor");
  keyword.keywords = {"", "raw", "darkroom"};
  EXPECT_EQ(score_document(keyword, "darkroom"), 9600);

  SearchEntry term = entry_with("crop tool");
  term.vocabulary_terms = {"trim"};
  EXPECT_EQ(score_document(term, "trim"), 9300);

  SearchEntry summary = entry_with("viewer");
  summary.summary = "fast pictures";
  summary.description = "fast pictures and more";
  EXPECT_EQ(score_document(summary, "fast pictures"), 3333);
  EXPECT_EQ(score_document(summary, "and"), (6000 - 19) / 3);

  SearchEntry both = entry_with("raw");
  both.keywords = {"raw"};
  EXPECT_EQ(score_document(both, "raw"), 10000);

  SearchEntry second = entry_with("alpha");
  second.second_name = "beta";
  EXPECT_EQ(score_document(second, "beta"), 10000);

  EXPECT_EQ(score_document(entry_with("alpha"), "zzz"), std::nullopt);
  EXPECT_EQ(score_document(SearchEntry{}, "a"), std::nullopt);
}

TEST(ScoreDocument, AWeakKeywordMatchStillScores) {
  // A keyword met only in the in-order tier, with both caps reached, still loses its 400.
  SearchEntry entry = entry_with("");
  entry.keywords = {"x" + std::string(300, 'q') + "z"};
  EXPECT_EQ(score_document(entry, "xz"), 2000 - 200 - 200 - 400);
}

}  // namespace
}  // namespace tolvane::search
