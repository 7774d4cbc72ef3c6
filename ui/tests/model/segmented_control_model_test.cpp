// The segmented control's rules: sizes with and without a count, the count's colour, the look per
// state, what a click changes and the frame around the segments.

#include <gtest/gtest.h>

#include "ui/widgets/segmented_control_model.h"

namespace tolvane::ui {
namespace {

// Checks how a segment's size, colours, accessible label and click result follow from its item and
// state, and how the frame follows from the segments' rectangles. The functions work on plain
// values, so nothing has to be drawn. Expected colours are read from one set derived from the dark
// palette, so the tests fix which role is used rather than its shade.
const SegmentColours kColours = standard_segment_colours(kDarkPalette);

TEST(SegmentedControlModel, SizeIsLabelPaddingAndCountPart) {
  // Padding adds 24 to the label: 40 + 24 = 64. A count 7 wide adds itself and a gap of 8, giving
  // 79, and the height stays 34.
  EXPECT_EQ(segment_size(40.0f, std::nullopt), (Vec2{64.0f, 34.0f}));
  EXPECT_EQ(segment_size(40.0f, 7.0f), (Vec2{79.0f, 34.0f}));  // + number + 8
}

TEST(SegmentedControlModel, CountColourPerSelectionAndHighlight) {
  const Colour highlight = kDarkPalette.warning;
  struct Case {
    std::optional<std::uint64_t> count;
    std::optional<Colour> highlight;
    bool selected;
    Colour expected;
  };
  // Selection is stronger than the highlight: the last row has both and still gets the selected
  // label's colour scaled by 0.6.
  const std::vector<Case> cases = {
      {3, highlight, false, highlight},
      {0, highlight, false, kColours.count},  // zero never takes the highlight
      {3, std::nullopt, false, kColours.count},
      {3, highlight, true, scale_colour(kColours.selected_label, 0.6f)},
  };
  for (const Case& c : cases) {
    SegmentItem item{2, "Updates", "", c.count, c.highlight};
    EXPECT_EQ(segment_count_colour(item, c.selected, kColours), c.expected) << c.count.value_or(99) << c.selected;
  }
}

TEST(SegmentedControlModel, SelectedSegmentIgnoresHover) {
  const SegmentLook selected = segment_look(true, true, kColours);
  EXPECT_EQ(selected.fill, kColours.selected_fill);
  EXPECT_EQ(selected.label, kColours.selected_label);
  const SegmentLook hovered = segment_look(false, true, kColours);
  EXPECT_EQ(hovered.fill, kColours.hovered_fill);
  EXPECT_EQ(hovered.label, kColours.hovered_label);
  const SegmentLook idle = segment_look(false, false, kColours);
  // An idle segment has no fill at all, not one in a background colour.
  EXPECT_FALSE(idle.fill.has_value());
  EXPECT_EQ(idle.label, kColours.normal_label);
}

TEST(SegmentedControlModel, ClickChangesOnlyAnUnselectedSegment) {
  const SegmentItem dark{1, "Dark", "", std::nullopt, std::nullopt};
  // The selection holds an item's own value, its first field, not its position in the row.
  std::uint8_t selection = 1;
  bool changed = false;
  apply_segment_click(dark, selection, changed);
  EXPECT_FALSE(changed);
  const SegmentItem light{2, "Light", "", std::nullopt, std::nullopt};
  apply_segment_click(light, selection, changed);
  EXPECT_TRUE(changed);
  EXPECT_EQ(selection, 2);
}

TEST(SegmentedControlModel, AccessibleLabelCarriesTheCountWhenShown) {
  // A count of 0 is still read out; only a missing count leaves the number away.
  EXPECT_EQ(segment_accessible_label({0, "All", "", 12, std::nullopt}), "All 12");
  EXPECT_EQ(segment_accessible_label({0, "All", "", 0, std::nullopt}), "All 0");
  EXPECT_EQ(segment_accessible_label({0, "Dark", "", std::nullopt, std::nullopt}), "Dark");
}

TEST(SegmentedControlModel, FrameSpansTheSegmentsAndSeparatesNeighbours) {
  // Neighbours share an edge, so three segments give two separators, at x = 50 and 90, and the
  // outline runs from the first left edge to the last right one.
  const std::vector<Rect> ltr = {{10, 5, 50, 39}, {50, 5, 90, 39}, {90, 5, 120, 39}};
  const SegmentFrame frame = segment_frame(ltr, false);
  EXPECT_EQ(frame.outline, (Rect{10, 5, 120, 39}));
  ASSERT_EQ(frame.separators.size(), 2u);
  EXPECT_EQ(frame.separators[0].first, (Vec2{50, 5}));
  EXPECT_EQ(frame.separators[1].second, (Vec2{90, 39}));
  // Right to left the items were passed reversed; the shared edge is each one's right edge.
  const std::vector<Rect> rtl = {{90, 5, 120, 39}, {50, 5, 90, 39}, {10, 5, 50, 39}};
  const SegmentFrame mirrored = segment_frame(rtl, true);
  EXPECT_EQ(mirrored.outline, (Rect{10, 5, 120, 39}));
  // The first item is now the rightmost, 90 to 120, so the separators come in falling order, 90
  // before 50.
  EXPECT_EQ(mirrored.separators[0].first.x, 90.0f);
  EXPECT_EQ(mirrored.separators[1].first.x, 50.0f);
  // No segments must give no separators, where an unsigned size minus one would wrap round.
  EXPECT_TRUE(segment_frame({}, false).separators.empty());
}

}  // namespace
}  // namespace tolvane::ui
