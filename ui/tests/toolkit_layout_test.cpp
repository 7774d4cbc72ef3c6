// The toolkit's geometry: panels, right-to-left rows, end-aligned columns, shadows and the
// emulated window resize.

#include <gtest/gtest.h>

#include "ui/toolkit/panel_layout.h"
#include "ui/toolkit/popup_placement.h"
#include "ui/toolkit/row_layout.h"
#include "ui/toolkit/shadow.h"
#include "ui/toolkit/viewport.h"

namespace tolvane::ui {
namespace {

// Checks the toolkit's placement arithmetic against rectangles worked out by hand, written as
// left, top, right, bottom with y growing downwards. PanelLayout, RowLayout and ColumnLayout carry
// state: each take() or place() moves the point where the next one starts, so the order of the
// calls is part of what is tested. Panel depths, popups, shadows and window resizing are computed
// by single calls that are handed all their inputs.
TEST(PanelLayout, PanelsTakeStripsInCallOrderAndTheCentreGetsTheRest) {
  PanelLayout layout({0, 0, 1120, 760});
  EXPECT_EQ(layout.take(PanelSide::Top, 48), (Rect{0, 0, 1120, 48}));
  // Starts at y = 48, where the first strip ended.
  EXPECT_EQ(layout.take(PanelSide::Top, 30), (Rect{0, 48, 1120, 78}));
  EXPECT_EQ(layout.take(PanelSide::Bottom, 28), (Rect{0, 732, 1120, 760}));
  // The side panels run only from 78 to 732, because the top and bottom strips were taken before
  // them.
  EXPECT_EQ(layout.take(PanelSide::Left, 230), (Rect{0, 78, 230, 732}));
  EXPECT_EQ(layout.take(PanelSide::Right, 100), (Rect{1020, 78, 1120, 732}));
  EXPECT_EQ(layout.remaining(), (Rect{230, 78, 1020, 732}));
  // Never deeper than what is free, never negative.
  EXPECT_EQ(layout.take(PanelSide::Top, 5000), (Rect{230, 78, 1020, 732}));
  EXPECT_EQ(layout.remaining().height(), 0.0f);
  EXPECT_EQ(layout.take(PanelSide::Left, -10).width(), 0.0f);
}

TEST(PanelLayout, DepthFromLastFramesContentAndDraggedWidths) {
  EXPECT_EQ(panel_depth(std::nullopt, 4, 40, 0, 1000), 40.0f) << "before the first measure";
  // The measured content plus the margin on both sides: 34 + 2 * 4 = 42. The fallback of 40 no
  // longer counts.
  EXPECT_EQ(panel_depth(34.0f, 4, 40, 0, 1000), 42.0f);
  EXPECT_EQ(panel_depth(500.0f, 4, 40, 180, 360), 360.0f);
  EXPECT_EQ(panel_depth(10.0f, 4, 40, 180, 360), 180.0f);
  EXPECT_EQ(dragged_panel_width(PanelSide::Left, 230, 20, 180, 360), 250.0f);
  EXPECT_EQ(dragged_panel_width(PanelSide::Right, 230, 20, 180, 360), 210.0f) << "a right panel grows leftwards";
  // 230 - 100 = 130 stops at the minimum.
  EXPECT_EQ(dragged_panel_width(PanelSide::Left, 230, -100, 180, 360), 180.0f);
}

TEST(PopupPlacement, MenusAndSubmenusOpenInsideTheWindowFlippingWhereTheyWouldLeaveIt) {
  const Rect screen{0, 0, 1120, 760};
  const Vec2 size{200, 150};
  struct Case {
    const char* what;
    Rect anchor;
    bool submenu;
    bool rtl;
    Vec2 top_left;
  };
  // The popup is 200 by 150 in each case. Below an anchor ending at 728 it would reach 878, past
  // 760, so it opens above at 700 - 150 = 550. From 1000 it would reach 1200, past 1120, so its
  // right edge meets the anchor's at 1100 and it starts at 900. A submenu that does not fit beside
  // 1100 goes to 940 - 200 = 740, and one that would end at 850 moves up to 760 - 150 = 610.
  const Case cases[] = {
      {"a menu below its title, start edges flush", {20, 48, 60, 76}, false, false, {20, 76}},
      {"right to left, end edges flush", {1000, 48, 1060, 76}, false, true, {860, 76}},
      {"near the bottom it opens above", {500, 700, 540, 728}, false, false, {500, 550}},
      {"near the right edge it is flush with the other edge", {1000, 300, 1100, 328}, false, false, {900, 328}},
      {"right to left near the left edge", {10, 300, 60, 328}, false, true, {10, 328}},
      {"a submenu beside its opener", {20, 100, 180, 128}, true, false, {180, 100}},
      {"right to left on the left side", {900, 100, 1060, 128}, true, true, {700, 100}},
      {"a submenu without room on its side flips", {940, 100, 1100, 128}, true, false, {740, 100}},
      {"right to left without room flips to the right", {20, 100, 180, 128}, true, true, {180, 100}},
      {"a submenu near the bottom moves up", {20, 700, 180, 728}, true, false, {180, 610}},
  };
  for (const Case& c : cases) {
    const Rect placed = place_popup(c.anchor, size, screen, c.submenu, c.rtl);
    // Comparing whole rectangles also checks that placing a popup leaves its size alone.
    EXPECT_EQ(placed, Rect::from_min_size(c.top_left, size)) << c.what;
  }
  // Room neither side: moved inwards; larger than the window: its top-left corner stays inside.
  EXPECT_EQ(place_popup({0, 300, 1100, 328}, {600, 150}, screen, true, false).left, 520.0f);
  EXPECT_EQ(place_popup({20, 48, 60, 76}, {1500, 900}, screen, false, false).min(), (Vec2{0, 0}));
}

TEST(RowLayout, LeftToRightAndRightToLeftPlacement) {
  // Three items of widths 40, 60 and 20 in a 300-point row at (10, 100), 8 apart.
  RowLayout ltr({10, 100}, 300, 34, 8, false);
  EXPECT_EQ(ltr.place({40, 34}), (Rect{10, 100, 50, 134}));
  // Starts one gap after the first item, at 50 + 8 = 58, and is lowered by (34 - 20) / 2 = 7.
  EXPECT_EQ(ltr.place({60, 20}), (Rect{58, 107, 118, 127})) << "centred on the row's height";
  EXPECT_EQ(ltr.place({20, 34}), (Rect{126, 100, 146, 134}));
  EXPECT_EQ(ltr.used_rect(), (Rect{10, 100, 146, 134}));
  // The items and the gaps between them take 136, and the gap before the next item is already
  // subtracted, leaving 156.
  EXPECT_EQ(ltr.remaining_width(), 300 - 136 - 8);

  RowLayout rtl({10, 100}, 300, 34, 8, true);
  EXPECT_EQ(rtl.place({40, 34}), (Rect{270, 100, 310, 134})) << "the first item at the right edge";
  // Placement runs leftwards from the first item: its right edge is 270 - 8 = 262.
  EXPECT_EQ(rtl.place({60, 20}), (Rect{202, 107, 262, 127}));
  EXPECT_EQ(rtl.place({20, 34}), (Rect{174, 100, 194, 134}));
  EXPECT_EQ(rtl.used_rect(), (Rect{174, 100, 310, 134}));

  // An item taller than the row starts at its top and makes the row taller.
  RowLayout tall({0, 0}, 100, 34, 8, true);
  EXPECT_EQ(tall.place({10, 50}).top, 0.0f);
  EXPECT_EQ(tall.height(), 50.0f);
  // The line height stays as given, even though the row itself has grown to 50.
  EXPECT_EQ(tall.line_height(), 34.0f);
}

TEST(ColumnLayout, ItemsTopToBottomFlushWithTheChosenEdge) {
  ColumnLayout start({10, 20}, 200, 6, false);
  EXPECT_EQ(start.place({50, 18}), (Rect{10, 20, 60, 38}));
  // The next top is the last bottom plus the gap: 38 + 6 = 44.
  EXPECT_EQ(start.place({80, 18}), (Rect{10, 44, 90, 62}));
  ColumnLayout end({10, 20}, 200, 6, true);
  // Items end at 10 + 200 = 210, so a width of 50 starts at 160.
  EXPECT_EQ(end.place({50, 18}), (Rect{160, 20, 210, 38}));
  EXPECT_EQ(end.place({80, 18}), (Rect{130, 44, 210, 62}));
  // 18 + 6 + 18, with no gap after the last item. The content width below is that of the widest
  // item, not the column's 200.
  EXPECT_EQ(end.height(), 42.0f);
  EXPECT_EQ(end.content_width(), 80.0f);
}

TEST(Shadow, LayersAddUpToTheShadowColourWhereTheyAllOverlap) {
  const Shadow shadow{{0, 8}, 24, 0, premultiplied(0, 140)};
  const auto layers = shadow_layers({100, 100, 200, 150}, shadow);
  ASSERT_EQ(layers.size(), 6u);
  unsigned total = 0;
  for (const ShadowLayer& layer : layers) total += alpha(layer.colour);
  // Alphas are whole numbers, and 140 does not divide evenly among six layers, hence the tolerance
  // of one per layer.
  EXPECT_NEAR(static_cast<int>(total), 140, 6);
  // Outermost first; all moved down by the offset; blur spread half inside, half outside.
  EXPECT_EQ(layers.front().rect, (Rect{88, 96, 212, 170}));
  // Six layers over a blur of 24 are 4 apart, so the last lies 12 - 5 * 4 = -8, that is 8 inside
  // the moved box.
  EXPECT_EQ(layers.back().rect, (Rect{108, 116, 192, 150}));
  EXPECT_TRUE(shadow_layers({0, 0, 10, 10}, Shadow{}).empty()) << "transparent: nothing";
  // Without blur one layer carries the full alpha. The box moves by 2 to span 2 to 12, and the
  // spread of 1 widens that to 1 to 13.
  const auto hard = shadow_layers({0, 0, 10, 10}, {{2, 2}, 0, 1, premultiplied(0, 90)});
  ASSERT_EQ(hard.size(), 1u);
  EXPECT_EQ(hard[0].rect, (Rect{1, 1, 13, 13}));
  EXPECT_EQ(alpha(hard[0].colour), 90);
}

TEST(WindowResize, EdgesMoveWithThePointerDownToTheMinimumSize) {
  const Rect start{100, 100, 900, 700};
  // The window starts at 800 by 600, so it can give up 80 in width and 100 in height. Dragged
  // inwards by 300, the left edge therefore stops at 180 and the top at 200.
  const Vec2 min{720, 500};
  // Only the right edge is held, so the pointer's 30 downwards changes nothing.
  EXPECT_EQ(resized_window(start, {.right = true}, {50, 30}, min), (Rect{100, 100, 950, 700}));
  EXPECT_EQ(resized_window(start, {.right = true, .bottom = true}, {50, 30}, min), (Rect{100, 100, 950, 730}));
  EXPECT_EQ(resized_window(start, {.left = true}, {-40, 0}, min), (Rect{60, 100, 900, 700}));
  // Shrinking past the minimum stops there, the opposite edge staying put.
  EXPECT_EQ(resized_window(start, {.left = true, .top = true}, {300, 300}, min), (Rect{180, 200, 900, 700}));
  // 800 - 500 = 300 is below the minimum, so the right edge stops at 100 + 720 = 820.
  EXPECT_EQ(resized_window(start, {.right = true}, {-500, 0}, min), (Rect{100, 100, 820, 700}));
  const WindowMove move{{100, 100}, {400, 110}};
  // The window moves as far as the pointer has since the start: 50 right and 20 up from (100,
  // 100).
  EXPECT_EQ(move.position({450, 90}), (Vec2{150, 80}));
}

}  // namespace
}  // namespace tolvane::ui
