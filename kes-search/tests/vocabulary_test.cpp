/*
 * Checks the embedded vocabulary table at three levels: its raw bytes, the entries the shared
 * accessor returns for it, and the parser run on small texts made up here. A row has three
 * tab-separated fields, each split at "|"; the pieces of the first become labels, and the pieces
 * of all three become terms in field order. The expected sizes and counts are exact, so an edit to
 * the table has to be matched here.
 */
#include "search/vocabulary.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>

namespace tolvane::search {
namespace {

using ::testing::ElementsAre;

TEST(VocabularyTsv, IsTheEmbeddedTableWithLfEndingsOnly) {
  EXPECT_EQ(kVocabularyTsv.size(), 7128u);
  EXPECT_EQ(kVocabularyTsv.find('\r'), std::string_view::npos);
  EXPECT_EQ(kVocabularyTsv.back(), '\n');
  // The two header lines asserted below account for two of the 85 line feeds, which leaves the 83
  // rows the next test expects as entries: no row of the table is dropped.
  EXPECT_EQ(std::count(kVocabularyTsv.begin(), kVocabularyTsv.end(), '\n'), 85);
  EXPECT_TRUE(
      kVocabularyTsv.starts_with("# Canonical English labels (| separated)\tEnglish aliases (| separated)\t"
                                 "Arabic aliases (logical order)\n"
                                 "# Vocabulary only; adapters decide which tools and commands actually exist.\n"));
}

TEST(SearchVocabulary, ParsesEightyThreeEntriesOnce) {
  const auto& vocabulary = search_vocabulary();
  ASSERT_EQ(vocabulary.size(), 83u);
  // Equal addresses show that a second call hands back the same object instead of parsing the
  // table again.
  EXPECT_EQ(&search_vocabulary(), &vocabulary);

  EXPECT_THAT(vocabulary.front().labels, ElementsAre("brush tool"));
  EXPECT_THAT(vocabulary.front().terms, ElementsAre("brush tool", "brush", "paintbrush", "painting", "فرشاه", "الفرشاه",
                                                    "اداه الفرشاه", "رسم بالفرشاه"));
  EXPECT_THAT(vocabulary.back().labels, ElementsAre("duplicate layer"));
}

TEST(SearchVocabulary, NormalisesPiecesWithoutTrimming) {
  const auto& vocabulary = search_vocabulary();
  const auto with_label = [&](const std::string& label) {
    return std::find_if(vocabulary.begin(), vocabulary.end(), [&](const VocabularyEntry& entry) {
      return std::find(entry.labels.begin(), entry.labels.end(), label) != entry.labels.end();
    });
  };
  const auto exporting = with_label("export");
  ASSERT_NE(exporting, vocabulary.end());
  EXPECT_THAT(exporting->labels, ElementsAre("export", "export as", "quick export as png"));
  // The label list holds "export" once, so the second copy comes from an alias field: terms are
  // not deduplicated within a row.
  EXPECT_EQ(std::count(exporting->terms.begin(), exporting->terms.end(), "export"), 2);

  const auto rotate = with_label("rotate 180");
  ASSERT_NE(rotate, vocabulary.end());
  EXPECT_THAT(rotate->labels, ElementsAre("rotate 180", "180"));
  EXPECT_EQ(std::count(rotate->terms.begin(), rotate->terms.end(), "rotate 180"), 2);
  EXPECT_NE(std::find(rotate->terms.begin(), rotate->terms.end(), "تدوير 180"), rotate->terms.end());

  const auto save = with_label("save");
  ASSERT_NE(save, vocabulary.end());
  EXPECT_THAT(save->terms, ElementsAre("save", "save as", "save", "save as", "write file", "حفظ", "حفظ باسم"));

  EXPECT_NE(with_label("brightness contrast"), vocabulary.end());
}

TEST(SearchVocabulary, LabelsAreUniqueAcrossRowsButSomeTermsRepeat) {
  std::set<std::string> labels;
  std::map<std::string, std::set<std::size_t>> rows_of_term;
  const auto& vocabulary = search_vocabulary();
  for (std::size_t row = 0; row < vocabulary.size(); ++row) {
    // The set folds a label repeated inside one row, so the insert below fails only when another
    // row already has that label.
    for (const std::string& label :
         std::set<std::string>(vocabulary[row].labels.begin(), vocabulary[row].labels.end())) {
      EXPECT_TRUE(labels.insert(label).second) << label;
    }
    for (const std::string& term : vocabulary[row].terms) rows_of_term[term].insert(row);
  }
  for (const std::string term : {"settings", "مسار", "خط", "تشبع", "اعدادات", "اداه القلم"}) {
    // Rows are kept as a set, so a term repeated in one row counts once. A term missing from the
    // table gets an empty set from operator[] and fails here with size 0.
    EXPECT_GT(rows_of_term[term].size(), 1u) << term;
  }
}

TEST(ParseVocabulary, SkipsCommentsBlankLinesAndWrongFieldCounts) {
  const std::string text =
      "# comment\ta\tb\n"
      "\n"
      " \t \n"  // white space only (and two fields)
      "\u3000\n"
      "one\ttwo\n"
      "a\tb\tc\td\n"
      " # x\ty\tz\n"  // not a comment: it has three fields
      "Crop|Trim\tcut\tقص\r\n"
      "!!!\t\t\n"  // kept with no labels and no terms
      "last\tline\tunterminated";
  const auto entries = parse_vocabulary(text);
  // Of the ten lines six are dropped; the "# x", "Crop", "!!!" and "last" lines remain, in that
  // order. Stopping on a wrong count keeps the indexing below in range.
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_THAT(entries[0].labels, ElementsAre("x"));
  EXPECT_THAT(entries[0].terms, ElementsAre("x", "y", "z"));
  EXPECT_THAT(entries[1].labels, ElementsAre("crop", "trim"));
  EXPECT_THAT(entries[1].terms, ElementsAre("crop", "trim", "cut", "قص"));
  // "!!!" normalises to nothing and empty pieces are left out, yet the row stays because it has
  // three fields.
  EXPECT_TRUE(entries[2].labels.empty());
  EXPECT_TRUE(entries[2].terms.empty());
  EXPECT_THAT(entries[3].terms, ElementsAre("last", "line", "unterminated"));
}

TEST(ParseVocabulary, ACarriageReturnNotBeforeALineFeedStaysInTheLine) {
  // A lone CR at the very end is part of the third field, where normalising removes it.
  const auto entries = parse_vocabulary("a\tb\tc\r");
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_THAT(entries[0].terms, ElementsAre("a", "b", "c"));
  // Calls the line parser directly, so no line splitting can account for the result.
  EXPECT_EQ(parse_vocabulary_line("a\tb\tc\r")->terms.size(), 3u);
}

}  // namespace
}  // namespace tolvane::search
