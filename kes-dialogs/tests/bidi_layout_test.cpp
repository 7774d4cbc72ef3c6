#include "bidi/bidi_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "fake_text_engine.h"

namespace tolvane::bidi {
namespace {

using testing::FakeMeasurer;
using testing::RecordingPainter;

// A line as its blocks' (text, x) pairs, left to right.
using LineShape = std::vector<std::pair<std::string, float>>;

std::vector<LineShape> shapes(const BidiLayout& layout) {
  std::vector<LineShape> out;
  for (const BidiLine& line : layout.lines) {
    LineShape shape;
    for (const PlacedBlock& placed : line.blocks) shape.emplace_back(placed.block->text, placed.x);
    out.push_back(std::move(shape));
  }
  return out;
}

BidiLayout lay_out(std::string_view text, bool base_rtl, float wrap_width = 1000.0f) {
  FakeMeasurer measurer;
  return layout_bidi_paragraphs(measurer, text, base_rtl, FontId{13.5f, "medium"}, wrap_width);
}

TEST(LayoutBidiParagraphs, PlacesRunsInVisualOrderWithMirroringAndDigitBlocks) {
  struct Case {
    std::string text;
    bool base_rtl;
    LineShape expected;
    float width;
  };
  const std::vector<Case> cases = {
      {"abc", false, {{"abc", 0}}, 18},
      {"مرحبا 123", true, {{"123", 0}, {"مرحبا", 21}}, 61},
      // Brackets face the right way around the word: the closing one, mirrored, stands left.
      {"(مرحبا)", true, {{"(", 0}, {"مرحبا", 6}, {")", 46}}, 52},
      // Neutrals resolved to right to left are reversed and mirrored.
      {"مرحبا[!)", true, {{"(!]", 0}, {"مرحبا", 18}}, 58},
      // Arabic-Indic digits: one block per digit, left to right.
      {"رقم ١٢٣", true, {{"١", 0}, {"٢", 8}, {"٣", 16}, {"رقم", 27}}, 51},
      {"١٫٥", true, {{"١", 0}, {"٫", 8}, {"٥", 16}}, 24},
      {"مرحبا - hi", false, {{"مرحبا", 0}, {"-", 43}, {"hi", 52}}, 64},
      {"مرحبا - hi", true, {{"hi", 0}, {"-", 15}, {"مرحبا", 24}}, 64},
      {"  ab  ", false, {{"ab", 0}}, 12},          // spaces at line ends are dropped
      {"a  b", false, {{"a", 0}, {"b", 12}}, 18},  // inner spaces are kept
  };
  for (const Case& c : cases) {
    const BidiLayout layout = lay_out(c.text, c.base_rtl);
    ASSERT_EQ(layout.lines.size(), 1u) << c.text;
    EXPECT_EQ(shapes(layout)[0], c.expected) << c.text;
    EXPECT_EQ(layout.lines[0].width, c.width) << c.text;
    EXPECT_EQ(layout.width, c.width) << c.text;
  }
}

TEST(LayoutBidiParagraphs, LineHeightIsTheTallestBlockOrTheSpacePlusTwo) {
  EXPECT_EQ(lay_out("abc", false).lines[0].height, 14);
  EXPECT_EQ(lay_out("a ب", false).lines[0].height, 17);
  const BidiLayout empty = lay_out("", true);
  ASSERT_EQ(empty.lines.size(), 1u);
  EXPECT_TRUE(empty.lines[0].blocks.empty());
  EXPECT_EQ(empty.width, 0);
  EXPECT_EQ(empty.height, 14);
  const BidiLayout spaces = lay_out("    ", false, 5);
  ASSERT_EQ(spaces.lines.size(), 1u);
  EXPECT_EQ(spaces.lines[0].width, 0);
  EXPECT_EQ(spaces.height, 14);
}

TEST(LayoutBidiParagraphs, BreaksAtSpacesOfEitherDirection) {
  struct Case {
    std::string text;
    bool base_rtl;
    float wrap;
    std::vector<LineShape> expected;
  };
  const std::vector<Case> cases = {
      {"aa bb cc", false, 10, {{{"aa", 0}}, {{"bb", 0}}, {{"cc", 0}}}},
      {"aa bb cc", false, 30, {{{"aa", 0}, {"bb", 15}}, {{"cc", 0}}}},
      {"aa bb cc", false, 27, {{{"aa", 0}, {"bb", 15}}, {{"cc", 0}}}},  // exactly full fits
      {"a verylongword b", false, 20, {{{"a", 0}}, {{"verylongword", 0}}, {{"b", 0}}}},
      {"مرحبا بكم", true, 100, {{{"بكم", 0}, {"مرحبا", 27}}}},
      {"مرحبا بكم", true, 50, {{{"مرحبا", 0}}, {{"بكم", 0}}}},
      // A Latin run inside an Arabic paragraph breaks at its own spaces, and the other way round;
      // each line is put in visual order by itself.
      {"كلمة abc def", true, 10, {{{"كلمة", 0}}, {{"abc", 0}}, {{"def", 0}}}},
      {"كلمة abc def", true, 60, {{{"abc", 0}, {"كلمة", 21}}, {{"def", 0}}}},
      {"كلمة abc def", true, 80, {{{"abc", 0}, {"def", 21}, {"كلمة", 42}}}},
      {"abc def كلمة", false, 10, {{{"abc", 0}}, {{"def", 0}}, {{"كلمة", 0}}}},
      {"abc مرحبا بكم", false, 70, {{{"abc", 0}, {"مرحبا", 21}}, {{"بكم", 0}}}},
      // Names listed in an Arabic sentence, as the new-apps notice gives them.
      {"جديد: Ab Cd, Ef Gh", true, 56, {{{"Ab", 0}, {":", 15}, {"جديد", 21}}, {{"Cd,", 0}, {"Ef", 21}, {"Gh", 36}}}},
      // Leading spaces never start a line of their own.
      {"   verylongword", false, 5, {{{"verylongword", 0}}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(shapes(lay_out(c.text, c.base_rtl, c.wrap)), c.expected) << "'" << c.text << "' wrap " << c.wrap;
  }
}

TEST(LayoutBidiParagraphs, SplitsParagraphsAtEveryLineFeed) {
  const BidiLayout layout = lay_out("a\n\nbb\n", false);
  EXPECT_EQ(shapes(layout), (std::vector<LineShape>{{{"a", 0}}, {}, {{"bb", 0}}, {}}));
  EXPECT_EQ(layout.width, 12);
  EXPECT_EQ(layout.height, 4 * 14);
  // A CR stays in its paragraph as a neutral character.
  EXPECT_EQ(shapes(lay_out("a\r\nb", false)), (std::vector<LineShape>{{{"a\r", 0}}, {{"b", 0}}}));
}

TEST(LayoutBidiParagraphs, MeasuresInTheGivenFontAndKeepsSpacesAtLeastOnePoint) {
  FakeMeasurer narrow(0.0f);
  const FontId font{11.0f, "mono-bold"};
  const BidiLayout layout = layout_bidi_paragraphs(narrow, "a b", false, font, 100);
  EXPECT_EQ(shapes(layout), (std::vector<LineShape>{{{"a", 0}, {"b", 7}}}));
  for (const FontId& used : narrow.fonts) {
    EXPECT_EQ(used.size, 11.0f);
    EXPECT_EQ(used.family, "mono-bold");
  }
}

TEST(PaintBidiLines, AlignsEachLineAndCentresBlocksVertically) {
  const BidiLayout layout = lay_out("aa bbbb", false, 10);  // lines 12 and 24 wide, 14 high
  const Rect rect{10, 20, 110, 200};
  struct Case {
    BidiAlign align;
    float first_x;
    float second_x;
  };
  for (const Case& c :
       std::vector<Case>{{BidiAlign::Left, 10, 10}, {BidiAlign::Center, 54, 48}, {BidiAlign::Right, 98, 86}}) {
    RecordingPainter painter;
    paint_bidi_lines(layout, painter, rect, c.align, 0x11223344u);
    ASSERT_EQ(painter.painted.size(), 2u);
    EXPECT_EQ(painter.painted[0].x, c.first_x);
    EXPECT_EQ(painter.painted[0].y, 20);
    EXPECT_EQ(painter.painted[1].x, c.second_x);
    EXPECT_EQ(painter.painted[1].y, 34);
    EXPECT_EQ(painter.painted[1].text, "bbbb");
    EXPECT_EQ(painter.painted[1].colour, 0x11223344u);
  }

  // A Latin block in a line made taller by Arabic sits centred without the 2-point spacing.
  RecordingPainter painter;
  paint_bidi_lines(lay_out("a ب", false), painter, rect, BidiAlign::Left, 0);
  ASSERT_EQ(painter.painted.size(), 2u);
  EXPECT_EQ(painter.painted[0].y, 21.5f);
  EXPECT_EQ(painter.painted[1].x, 19);
  EXPECT_EQ(painter.painted[1].y, 20);
}

}  // namespace
}  // namespace tolvane::bidi
