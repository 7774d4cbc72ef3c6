/*
 * Checks what build_search_index makes of a list of documents: entries of normalised texts in
 * document order, vocabulary terms attached through matching labels, and a map from id to
 * position. The expected vocabulary terms are spelled out in full, so they have to change along
 * with the vocabulary rows they come from.
 */
#include "search/index.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace tolvane::search {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

SearchDocument named(std::string id, std::string name, std::string second_name = "") {
  SearchDocument document;
  document.id = std::move(id);
  document.name = std::move(name);
  document.second_name = std::move(second_name);
  return document;
}

TEST(BuildSearchIndex, NormalisesEveryTextOnceAndKeepsDocuments) {
  SearchDocument document = named("p", "  Photo-Editor ", "محرّر الصور");
  document.summary = "Edit, crop & Share!";
  document.description = "Lädt Bilder ٢٠٢٤";
  document.keywords = {"RAW files", "...", "إطار"};
  document.payload_a = "A";
  const SearchIndex index = build_search_index({document});
  ASSERT_EQ(index.entries.size(), 1u);
  const SearchEntry& entry = index.entries[0];
  EXPECT_EQ(entry.name, "photo editor");
  // The doubling mark in the input is dropped, so spellings with and without it compare equal.
  EXPECT_EQ(entry.second_name, "محرر الصور");
  EXPECT_EQ(entry.summary, "edit crop share");
  // Arabic-Indic digits become ASCII ones, while the umlaut stays.
  EXPECT_EQ(entry.description, "lädt bilder 2024");
  // "..." normalises to nothing but keeps its slot, so keyword positions still line up with the
  // document's.
  EXPECT_THAT(entry.keywords, ElementsAre("raw files", "", "اطار"));
  EXPECT_THAT(entry.vocabulary_terms, IsEmpty());
  // The stored document keeps its original spelling, outer spaces included.
  EXPECT_EQ(index.documents[0].name, "  Photo-Editor ");
  EXPECT_EQ(index.documents[0].payload_a, "A");
}

TEST(BuildSearchIndex, AttachesSortedVocabularyTermsOfMatchingLabels) {
  const SearchIndex index = build_search_index({
      named("crop", "Crop Tool"),
      named("layers", "Layers", "Settings"),
      named("hand", "", "HAND TOOL"),
      named("none", "Photo editor"),
      named("empty", ""),
  });
  // ElementsAre checks the order too: byte order puts Latin terms before Arabic ones.
  EXPECT_THAT(index.entries[0].vocabulary_terms, ElementsAre("crop", "crop tool", "trim", "اداه القص", "اقتصاص", "قص"));
  // Name and second name both contribute, and their terms form one sorted list rather than two
  // runs.
  EXPECT_THAT(index.entries[1].vocabulary_terms,
              ElementsAre("layer", "layers", "layers panel", "options", "preferences", "settings", "اعدادات", "تفضيلات",
                          "خيارات", "طبقات", "طبقه", "لوحه الطبقات"));
  // The second name is enough for a match when the name is empty, whatever its case.
  EXPECT_THAT(index.entries[2].vocabulary_terms,
              ElementsAre("hand", "hand tool", "pan", "اداه اليد", "تحريك العرض", "يد"));
  EXPECT_THAT(index.entries[3].vocabulary_terms, IsEmpty());
  EXPECT_THAT(index.entries[4].vocabulary_terms, IsEmpty());
}

TEST(BuildSearchIndex, DuplicateTermsOfOneRowAppearOnce) {
  const SearchIndex index = build_search_index({named("r", "Rotate 180°")});
  const auto& terms = index.entries[0].vocabulary_terms;
  // The degree sign is dropped, so the name normalises to "rotate 180". The count is what catches
  // a repeat, since is_sorted accepts equal neighbours.
  EXPECT_EQ(std::count(terms.begin(), terms.end(), "rotate 180"), 1);
  EXPECT_TRUE(std::is_sorted(terms.begin(), terms.end()));
}

TEST(BuildSearchIndex, FirstDocumentOfAnIdOwnsTheId) {
  const SearchIndex index = build_search_index({named("a", "One"), named("b", "Two"), named("a", "Three")});
  EXPECT_EQ(index.entries.size(), 3u);
  EXPECT_EQ(index.by_id.size(), 2u);
  // "a" stands at positions 0 and 2, and the map keeps 0. The later document still has its entry,
  // found by position.
  EXPECT_EQ(index.by_id.at("a"), 0u);
  EXPECT_EQ(index.by_id.at("b"), 1u);
  EXPECT_EQ(index.entries[2].name, "three");
}

TEST(BuildSearchIndex, EmptyListGivesAnEmptyIndex) {
  const SearchIndex index = build_search_index({});
  EXPECT_TRUE(index.documents.empty());
  EXPECT_TRUE(index.entries.empty());
  EXPECT_TRUE(index.by_id.empty());
}

}  // namespace
}  // namespace tolvane::search
