/*
 * Pins down the scores, order and grouping that search gives for small indexes whose results can
 * be worked out by hand. The doc helper fills a document, build_search_index turns a list of them
 * into an index, and run searches it and flattens the groups, so one comparison covers group
 * order, hit order and scores. A hit's position is the document's place in the list given to
 * build_search_index, so reordering a list changes the expected values. The last tests compare
 * searches with and without byte masks, then check ByteMask itself and the word-start masks an
 * index stores.
 */
#include "search/query.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace tolvane::search {
namespace {

SearchDocument doc(std::string id, std::string name, std::uint8_t group = 1) {
  SearchDocument document;
  document.id = std::move(id);
  document.name = std::move(name);
  document.group = group;
  return document;
}

// Each group as (group number, [(position, score) ...]) for readable comparisons.
using Flat = std::vector<std::pair<int, std::vector<std::pair<std::size_t, std::int32_t>>>>;

// Keeps the order in which search returned groups and hits, so comparisons are order-sensitive. It
// drops holds_query, so no expectation built on it notices a change in that flag.
Flat flatten(const std::vector<SearchGroup>& groups) {
  Flat flat;
  for (const SearchGroup& group : groups) {
    std::vector<std::pair<std::size_t, std::int32_t>> hits;
    for (const SearchHit& hit : group.hits) hits.emplace_back(hit.index, hit.score);
    flat.emplace_back(group.group, std::move(hits));
  }
  return flat;
}

Flat run(const SearchIndex& index, std::string_view query, std::size_t limit = 10,
         const std::vector<std::string>& preferred = {}) {
  return flatten(search(index, query, limit, preferred));
}

TEST(Search, LimitZeroFindsNothing) {
  const SearchIndex index = build_search_index({doc("a", "Alpha")});
  EXPECT_TRUE(run(index, "alpha", 0).empty());
  EXPECT_TRUE(run(index, "", 0, {"a"}).empty());
}

TEST(Search, EmptyQueryListsPreferredDocuments) {
  const SearchIndex index = build_search_index({doc("a", "Alpha", 2), doc("b", "Beta", 3)});
  const std::vector<std::string> preferred = {"b", "x", "a", "b"};
  for (const std::string query : {"", "   ", "!!!"}) {
    // All three queries normalise to nothing, so the preferred documents are listed under group 6
    // instead of their own groups 2 and 3. Scores count down from 120 by documents listed: the
    // unknown "x" uses up no step, so "a" gets 119, and the second "b" adds no second hit.
    EXPECT_EQ(run(index, query, 10, preferred), (Flat{{6, {{1, 120}, {0, 119}}}})) << query;
  }
  EXPECT_EQ(run(index, "!!!", 1, preferred), (Flat{{6, {{1, 120}}}}));
  // With nothing to list, the result has no groups at all, not a group 6 without hits.
  EXPECT_TRUE(run(index, "   ", 10, {}).empty());
  EXPECT_TRUE(run(index, "   ", 10, {"x", "y"}).empty());
}

TEST(Search, PreferredListingScoresBottomOutAtZero) {
  std::vector<SearchDocument> documents;
  std::vector<std::string> preferred;
  for (int i = 0; i < 125; ++i) {
    documents.push_back(doc(std::string("d").append(std::to_string(i)), "Doc"));
    preferred.push_back(std::string("d").append(std::to_string(i)));
  }
  const auto groups = search(build_search_index(std::move(documents)), "", 1000, preferred);
  ASSERT_EQ(groups.size(), 1u);
  ASSERT_EQ(groups[0].hits.size(), 125u);
  // The hit at place i scores 120 - i, so place 119 gets 1. From place 120 on the score stays at 0
  // instead of going negative, and those documents are still listed.
  EXPECT_EQ(groups[0].hits[119].score, 1);
  EXPECT_EQ(groups[0].hits[120].score, 0);
  EXPECT_EQ(groups[0].hits[124].score, 0);
}

TEST(Search, QueriesLongerThan512CharactersFindNothing) {
  const SearchIndex index = build_search_index({doc("a", std::string(512, 'a')), doc("b", std::string(513, 'a'))});
  // The second name is one character longer than the query, so it matches as a beginning: 8000 - 1
  // = 7999.
  EXPECT_EQ(run(index, std::string(512, 'a')), (Flat{{1, {{0, 10000}, {1, 7999}}}}));
  // Document "b" has exactly this name, so only the length limit can make the result empty.
  EXPECT_TRUE(run(index, std::string(513, 'a')).empty());
  // Characters, not bytes, are counted: 512 Arabic letters are still searched.
  std::string arabic;
  for (int i = 0; i < 512; ++i) arabic += "ب";
  EXPECT_EQ(run(build_search_index({doc("c", arabic)}), arabic), (Flat{{1, {{0, 10000}}}}));
  // Ignored marks and punctuation do not count.
  EXPECT_FALSE(run(index, std::string(512, 'a') + "!!!!").empty());
}

TEST(Search, KeyboardReadingsFindTextTypedOnTheOtherLayout) {
  const SearchIndex index = build_search_index({doc("hello", "Hello"), doc("salam", "سلام")});
  // A match through the keyboard reading costs 200 points: an equal name gives 10000 - 200 = 9800.
  EXPECT_EQ(run(index, "اثممخ"), (Flat{{1, {{0, 9800}}}}));
  EXPECT_EQ(run(index, "sbl"), (Flat{{1, {{1, 9800}}}}));
  EXPECT_EQ(run(index, "SBL"), (Flat{{1, {{1, 9800}}}}));
}

TEST(Search, ACloseMatchSuppressesKeyboardReadings) {
  // "hello" typed on the Arabic layout reads "اثممخ".
  const SearchIndex close = build_search_index({doc("latin", "Hello"), doc("arabic", "اثممخ")});
  // The second document's name equals the reading and would score 9800, so its absence shows that
  // the reading was not tried.
  EXPECT_EQ(run(close, "hello"), (Flat{{1, {{0, 10000}}}}));

  const SearchIndex loose = build_search_index({doc("latin", "Othello"), doc("arabic", "اثممخ")});
  // Here "hello" only occurs inside "othello", with two characters left over: 4000 - 2 = 3998.
  // That is not close enough to suppress the reading, which then wins.
  EXPECT_EQ(run(loose, "hello"), (Flat{{1, {{1, 9800}, {0, 3998}}}}));
}

TEST(Search, EachDocumentKeepsTheBetterOfQueryAndReading) {
  // "sbl" only occurs inside the names (no close match), so its reading "سلام" is tried too: it
  // equals the first document's second name (9800) and meets the second one's only in order.
  SearchDocument raised = doc("raised", "asblx");
  raised.second_name = "سلام";
  SearchDocument kept = doc("kept", "xsblx");
  // The Latin letters between the Arabic ones keep the reading from occurring as a whole, leaving
  // an in-order match that scores below the 3998 of "sbl" inside "xsblx".
  kept.second_name = "سxلxاxم";
  const SearchIndex index = build_search_index({raised, kept});
  EXPECT_EQ(run(index, "sbl"), (Flat{{1, {{0, 9800}, {1, 3998}}}}));
}

TEST(Search, PreferredIdsBoostAndPartialWeightLowers) {
  SearchDocument partial = doc("c", "Photo");
  partial.full_weight = false;
  const SearchIndex index = build_search_index({doc("a", "Photo"), doc("b", "Photo"), partial});
  // The first preferred id adds 120, and a document without full weight loses 600: 10000 - 600 =
  // 9400.
  EXPECT_EQ(run(index, "photo", 10, {"b"}), (Flat{{1, {{1, 10120}, {0, 10000}, {2, 9400}}}}));
  // Duplicates and unknown ids use up positions; a later duplicate changes nothing.
  EXPECT_EQ(run(index, "photo", 10, {"x", "a", "a", "b"}), (Flat{{1, {{0, 10119}, {1, 10117}, {2, 9400}}}}));
}

TEST(Search, OnlyTheFirst120PreferredPositionsBoost) {
  const SearchIndex index = build_search_index({doc("a", "Photo"), doc("b", "Photo")});
  std::vector<std::string> preferred(120, "x");
  preferred.push_back("a");
  // "a" stands at place 120, where the boost has run out, so the tie is settled by position.
  EXPECT_EQ(run(index, "photo", 10, preferred), (Flat{{1, {{0, 10000}, {1, 10000}}}}));
  preferred[119] = "b";
  EXPECT_EQ(run(index, "photo", 10, preferred), (Flat{{1, {{1, 10001}, {0, 10000}}}}));
}

TEST(Search, EveryDocumentSharingABoostedIdIsBoosted) {
  const SearchIndex index = build_search_index({doc("a", "Photo"), doc("a", "Photos")});
  EXPECT_EQ(run(index, "photo", 10, {"a"}), (Flat{{1, {{0, 10120}, {1, 8119}}}}));
}

TEST(Search, ScoresCanBeNegative) {
  SearchDocument weak = doc("w", "Viewer");
  weak.description = std::string(300, 'q') + "x" + std::string(300, 'q') + "z";
  weak.full_weight = false;
  // The description holds x and z only in order and far apart. Integer division makes 1600 / 3
  // equal 533, and the partial weight brings it to -67. The hit is still returned, so a score
  // below zero must not be read as no match.
  EXPECT_EQ(run(build_search_index({weak}), "xz"), (Flat{{1, {{0, 1600 / 3 - 600}}}}));
}

TEST(Search, GroupsOrderByBestHitThenNumber) {
  const SearchIndex index = build_search_index({
      doc("a", "Photo", 2),
      doc("b", "Photo", 1),
      doc("c", "Photo editor", 0),
      doc("d", "Photo", 1),
  });
  // Groups 1 and 2 tie at 10000, so the lower number goes first. Group 0 comes last because its
  // best hit is only 8000 - 7 = 7993.
  EXPECT_EQ(run(index, "photo"), (Flat{{1, {{1, 10000}, {3, 10000}}}, {2, {{0, 10000}}}, {0, {{2, 7993}}}}));
}

TEST(Search, LimitKeepsTheBestHitsOfEachGroup) {
  const SearchIndex index = build_search_index({
      doc("a", "Photo editor", 1),
      doc("b", "Photo", 1),
      doc("c", "Photos", 1),
      doc("d", "Photo booth", 2),
      doc("e", "Photograph", 2),
  });
  // The limit applies to each group on its own, so both groups keep one hit. "Photograph" has five
  // extra characters (7995) and beats "Photo booth" with six (7994).
  EXPECT_EQ(run(index, "photo", 1), (Flat{{1, {{1, 10000}}}, {2, {{4, 7995}}}}));
}

TEST(Search, UnrelatedQueryFindsNothing) {
  const SearchIndex index = build_search_index({doc("a", "Photo"), doc("b", "سلام")});
  EXPECT_TRUE(run(index, "zzqq").empty());
  EXPECT_TRUE(search(build_search_index({}), "photo", 10, {}).empty());
}

}  // namespace
}  // namespace tolvane::search

namespace tolvane::search {
namespace {

TEST(Search, ByteMasksNeverChangeTheResult) {
  std::vector<SearchDocument> documents;
  const std::vector<std::pair<std::string, std::string>> names = {
      {"Photo Editor", "محرر الصور"}, {"Crop Tool", ""}, {"Layers", "Settings"},
      {"Vellum Notes", "ملاحظات"},    {"Hello", "سلام"}, {"Gaussian Blur", "Ünïcode Ⅻ"},
  };
  for (std::size_t i = 0; i < names.size(); ++i) {
    SearchDocument document = doc(std::string("d").append(std::to_string(i)), names[i].first, 1 + i % 2);
    document.second_name = names[i].second;
    document.summary = "Edit photos with layers, masks and blur — تحرير الصور";
    document.description = i % 2 ? "Keep notes in sync" : "مدير الملفات السريع";
    document.keywords = {"raw", "", "نسخ احتياطي", "photo"};
    document.full_weight = i != 3;
    documents.push_back(std::move(document));
  }
  const SearchIndex masked = build_search_index(documents);
  SearchIndex unmasked = masked;
  // Only the masks are removed; entries and text stores stay, so a difference in results can only
  // come from the masks.
  unmasked.masks.clear();
  for (const std::string query :
       {"p",   "photo", "edit pho", "pedt", "blur",  "sbl", "اثممخ", "تحرير", "ر ص", "ص ر", "lpvv",
        "qqq", "set",   "ünï",      "ⅻ",    "a b c", "نسخ", "trim",  "قص",    "s",   "ة"}) {
    EXPECT_EQ(run(masked, query, 10, {"d2"}), run(unmasked, query, 10, {"d2"})) << query;
  }
}

TEST(ByteMask, CoversExactlyTheBytesItHolds) {
  const ByteMask text = ByteMask::of("abc ص");
  EXPECT_TRUE(text.covers(ByteMask::of("cab")));
  EXPECT_TRUE(text.covers(ByteMask::of("ص")));
  // An empty mask asks for no bytes, so it is covered.
  EXPECT_TRUE(text.covers(ByteMask{}));
  EXPECT_FALSE(text.covers(ByteMask::of("d")));
  EXPECT_FALSE(text.covers(ByteMask::of("ض")));  // shares its lead byte with ص
}

TEST(ByteMask, AnIndexedTextKnowsTheBytesThatBeginItsWords) {
  SearchDocument document = doc("d0", "Photo Editor", 1);
  document.summary = "\u0645\u062d\u0631\u0631 \u0627\u0644\u0635\u0648\u0631";  // محرر الصور
  const SearchIndex index = build_search_index({document});
  ASSERT_EQ(index.masks.size(), 1U);
  // The masks entry of a document gives the place of its first name text in the shared name_texts
  // store.
  const ByteMask& name = index.name_texts.texts[index.masks[0].first_name_text].word_starts;
  EXPECT_TRUE(name.covers(ByteMask::of("pe")));
  for (const char* inside : {"h", "o", "t", "d", "i", "r", " "})
    EXPECT_FALSE(name.covers(ByteMask::of(inside))) << inside;
  const ByteMask& summary = index.further_texts.texts[0].word_starts;
  ByteMask leads;  // the lead bytes of mim and alef
  leads.add(0xD9);
  leads.add(0xD8);
  EXPECT_TRUE(summary.covers(leads));
  EXPECT_FALSE(summary.covers(ByteMask::of("\u062d")));  // hah: its lead byte is alef's, its last begins nothing
  // The document sets no text beyond its name and summary, so the next stored text has no word and
  // both halves of its mask are zero.
  EXPECT_EQ(index.further_texts.texts[1].word_starts.low | index.further_texts.texts[1].word_starts.high, 0U);
}

}  // namespace
}  // namespace tolvane::search
