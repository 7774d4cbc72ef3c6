#include "bidi/bidi_field.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_text_engine.h"

namespace tolvane::bidi {
namespace {

using testing::FakeMeasurer;

const FontId kFont{14.0f, "proportional"};

// The caret's x after each character boundary of `text`, from offset 0 to the end.
std::vector<float> carets(const BidiFieldLayout& layout) {
  std::vector<float> xs{field_caret_x(layout, 0)};
  for (const FieldChar& c : layout.chars) xs.push_back(field_caret_x(layout, c.end));
  return xs;
}

std::vector<std::string> block_texts(const BidiFieldLayout& layout) {
  std::vector<std::string> texts;
  for (const PlacedBlock& placed : layout.blocks) texts.push_back(placed.block->text);
  return texts;
}

TEST(BidiField, LatinReadsLeftToRightWithTheCaretAfterEachLetter) {
  FakeMeasurer measurer;
  const BidiFieldLayout layout = layout_bidi_field(measurer, "ab c", false, kFont);
  EXPECT_EQ(layout.width, 6 + 6 + 3 + 6);
  EXPECT_THAT(block_texts(layout), ::testing::ElementsAre("ab", "c"));
  EXPECT_THAT(carets(layout), ::testing::ElementsAre(0, 6, 12, 15, 21));
  EXPECT_EQ(layout.height, 12.0f);
}

TEST(BidiField, ArabicRunsRightToLeftAndTheCaretFollowsTheTyping) {
  FakeMeasurer measurer;
  // Three letters of 8 points: logically first at the right.
  const std::string text = "سلم";
  const BidiFieldLayout layout = layout_bidi_field(measurer, text, true, kFont);
  ASSERT_EQ(layout.chars.size(), 3u);
  EXPECT_EQ(layout.width, 24.0f);
  EXPECT_THAT(block_texts(layout), ::testing::ElementsAre(text)) << "one block, shaped by the engine";
  EXPECT_THAT(carets(layout), ::testing::ElementsAre(24, 16, 8, 0));
  EXPECT_EQ(layout.chars[0].left, 16.0f);
  EXPECT_EQ(layout.chars[0].right, 24.0f);
  EXPECT_EQ(layout.height, 15.0f);
}

TEST(BidiField, MixedTextKeepsNumbersAndLatinLeftToRightInsideArabic) {
  FakeMeasurer measurer;
  // The number with its sign and the Latin word form one left-to-right stretch at the left, the
  // Arabic word stands at the right.
  const std::string text = "بحث 40% ok";
  const BidiFieldLayout layout = layout_bidi_field(measurer, text, true, kFont);
  EXPECT_THAT(block_texts(layout), ::testing::ElementsAre("40%", "ok", "بحث"));
  // 40% (18) space (3) ok (12) space (3) Arabic (24)
  EXPECT_EQ(layout.width, 60.0f);
  const std::size_t arabic_end = std::string("بحث").size();
  EXPECT_EQ(field_caret_x(layout, arabic_end), 36.0f) << "after the Arabic word: its left edge";
  EXPECT_EQ(field_caret_x(layout, text.size()), 33.0f) << "after \"ok\": its right edge";
  EXPECT_EQ(field_caret_x(layout, 0), 60.0f) << "the start of an Arabic paragraph is at the right";
}

TEST(BidiField, NeutralsTurnedRightToLeftAreReversedAndMirrored) {
  FakeMeasurer measurer;
  const BidiFieldLayout layout = layout_bidi_field(measurer, "(!", true, kFont);
  EXPECT_THAT(block_texts(layout), ::testing::ElementsAre("!", ")"));
  EXPECT_THAT(carets(layout), ::testing::ElementsAre(12, 6, 0));
}

TEST(BidiField, ArabicIndicDigitsAreOneBlockEachLeftToRight) {
  FakeMeasurer measurer;
  const BidiFieldLayout layout = layout_bidi_field(measurer, "١٢", true, kFont);
  EXPECT_THAT(block_texts(layout), ::testing::ElementsAre("١", "٢"));
  EXPECT_THAT(carets(layout), ::testing::ElementsAre(0, 8, 16));
}

TEST(BidiField, SpacesAtBothEndsAreKept) {
  FakeMeasurer measurer;
  const BidiFieldLayout layout = layout_bidi_field(measurer, " a ", false, kFont);
  EXPECT_EQ(layout.width, 12.0f);
  EXPECT_THAT(carets(layout), ::testing::ElementsAre(0, 3, 9, 12));
}

TEST(BidiField, AnEmptyTextHasOneCaretPlaceAndTheHeightOfASpace) {
  FakeMeasurer measurer;
  const BidiFieldLayout layout = layout_bidi_field(measurer, "", true, kFont);
  EXPECT_EQ(layout.width, 0.0f);
  EXPECT_EQ(layout.height, 12.0f);
  EXPECT_EQ(field_caret_x(layout, 0), 0.0f);
  EXPECT_EQ(field_offset_at(layout, 50.0f), 0u);
  EXPECT_TRUE(field_selection_spans(layout, 0, 0).empty());
}

TEST(BidiField, APointerPicksTheNearestBoundaryOnTheSideItReads) {
  FakeMeasurer measurer;
  const std::string text = "ab سلم";  // visual: "ab", a space, then the Arabic word at 15..39
  const BidiFieldLayout layout = layout_bidi_field(measurer, text, false, kFont);
  struct Case {
    float x;
    std::size_t offset;
  };
  const std::size_t letter = std::string("س").size();
  const std::vector<Case> cases = {
      {-20.0f, 0},           // before everything: the start of "ab"
      {2.0f, 0},             // left half of "a"
      {4.0f, 1},             // right half of "a"
      {11.0f, 2},            // right half of "b"
      {38.0f, 3},            // right half of the first Arabic letter: before it
      {33.0f, 3 + letter},   // its left half: after it
      {16.0f, text.size()},  // the left half of the last letter: the end
      {100.0f, 3},           // past the right end: before the Arabic word
  };
  for (const Case& c : cases) EXPECT_EQ(field_offset_at(layout, c.x), c.offset) << "x " << c.x;
}

TEST(BidiField, AClickInTheEmptyPartOfARightToLeftFieldGoesToTheEndItIsNearest) {
  FakeMeasurer measurer;
  struct Case {
    std::string text;
    float x;
    std::size_t offset;
  };
  const std::string notes = "Notes";
  const std::string arabic = "سلم";
  const std::string mixed = "سلم ab";  // visual: "ab" on the left, then a space and the Arabic word
  const std::vector<Case> cases = {
      {notes, -40.0f, notes.size()},  // left of Latin text: its end, so Backspace takes the "s"
      {notes, 200.0f, 0},             // right of it: its start
      {arabic, -40.0f, arabic.size()},
      {arabic, 200.0f, 0},
      {mixed, -40.0f, mixed.size()},  // left of the Latin at the line's end: the end
      {mixed, 200.0f, 0},
  };
  for (const Case& c : cases) {
    const BidiFieldLayout layout = layout_bidi_field(measurer, c.text, true, kFont);
    EXPECT_EQ(field_offset_at(layout, c.x), c.offset) << c.text << " at x " << c.x;
  }
}

TEST(BidiField, ASelectionAcrossDirectionsCoversEveryCharacterItHolds) {
  FakeMeasurer measurer;
  const std::string text = "ab سلم";
  const BidiFieldLayout layout = layout_bidi_field(measurer, text, false, kFont);
  const std::size_t letter = std::string("س").size();
  // "b", the space and the first Arabic letter: "b" and the space touch, the letter is at the far
  // right of the word.
  const std::vector<FieldSpan> spans = field_selection_spans(layout, 3 + letter, 1);
  ASSERT_EQ(spans.size(), 2u);
  EXPECT_EQ(spans[0].left, 6.0f);
  EXPECT_EQ(spans[0].right, 15.0f);
  EXPECT_EQ(spans[1].left, 31.0f);
  EXPECT_EQ(spans[1].right, 39.0f);
  const std::vector<FieldSpan> all = field_selection_spans(layout, 0, text.size());
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].right, layout.width);
}

}  // namespace
}  // namespace tolvane::bidi
