// The window controls' interaction areas, glyphs, colours and order, and the drag surface.

#include <gtest/gtest.h>

#include "ui/views/window_controls/window_controls_model.h"

namespace tolvane::ui {
namespace {

// Checks the geometry and colours of the window buttons and of the strip that drags the window,
// through functions that take rectangles, kinds and palettes and return plain values. Rectangles
// are written left, top, right, bottom, and kClip is the area that hit and drag rectangles are cut
// to. Both kinds of rectangle keep 5 points away from certain window edges so that resizing still
// works there.
const Rect kClip{0, 0, 1120, 760};

TEST(WindowControlsModel, ButtonsLeaveTheTopAndCloseAlsoTheRightBandToTheResizeZones) {
  const Rect space{1074, 0, 1120, 48};
  EXPECT_EQ(window_control_hit_rect(WindowControlKind::Close, space, kClip), (Rect{1074, 5, 1115, 48}));
  // Given the same space as Close, these keep the right edge at 1120: the right band is withheld
  // by kind, not by position.
  for (const WindowControlKind kind :
       {WindowControlKind::Minimize, WindowControlKind::Maximize, WindowControlKind::Restore}) {
    EXPECT_EQ(window_control_hit_rect(kind, space, kClip), (Rect{1074, 5, 1120, 48}));
  }
  // Cut to the clip rectangle.
  EXPECT_EQ(window_control_hit_rect(WindowControlKind::Minimize, space, {0, 0, 1100, 40}), (Rect{1074, 5, 1100, 40}));
}

TEST(WindowControlsModel, HoverTextsAndOrderFollowTheMaximisedState) {
  EXPECT_EQ(window_controls_order(false),
            (std::vector{WindowControlKind::Close, WindowControlKind::Maximize, WindowControlKind::Minimize}));
  // Only the middle entry changes, so Maximize and Restore never appear together.
  EXPECT_EQ(window_controls_order(true),
            (std::vector{WindowControlKind::Close, WindowControlKind::Restore, WindowControlKind::Minimize}));
  EXPECT_EQ(window_control_hover_text(WindowControlKind::Restore), "Restore");
  EXPECT_EQ(window_control_hover_text(WindowControlKind::Minimize), "Minimize");
}

TEST(WindowControlsModel, GlyphsAreTenPointMarksAroundTheCentre) {
  const Vec2 c{100, 24};
  EXPECT_EQ(window_control_glyph(WindowControlKind::Minimize, c).lines,
            (std::vector<GlyphLine>{{{95, 24}, {105, 24}}}));
  EXPECT_EQ(window_control_glyph(WindowControlKind::Maximize, c).squares, (std::vector<Rect>{{95, 19, 105, 29}}));
  // The front square is 8 points wide and sits at the lower left. The one behind, shifted 2 right
  // and 2 up, shows only its top and right edges, so the whole mark still fills 95 to 105 by 19 to
  // 29.
  const WindowControlGlyph restore = window_control_glyph(WindowControlKind::Restore, c);
  EXPECT_EQ(restore.squares, (std::vector<Rect>{{95, 21, 103, 29}}));
  EXPECT_EQ(restore.lines, (std::vector<GlyphLine>{{{97, 19}, {105, 19}}, {{105, 19}, {105, 27}}}));
  EXPECT_EQ(window_control_glyph(WindowControlKind::Close, c).lines,
            (std::vector<GlyphLine>{{{95, 19}, {105, 29}}, {{95, 29}, {105, 19}}}));
}

TEST(WindowControlsModel, ColoursByThemeAndHover) {
  for (const Palette* p : {&kDarkPalette, &kLightPalette}) {
    SCOPED_TRACE(p->dark ? "dark" : "light");
    const WindowControlLook rest = window_control_look(*p, WindowControlKind::Minimize, false);
    EXPECT_FALSE(rest.background);
    EXPECT_EQ(rest.glyph, p->text_muted);
    const WindowControlLook hovered = window_control_look(*p, WindowControlKind::Minimize, true);
    EXPECT_EQ(hovered.background, p->hairline);
    EXPECT_EQ(hovered.glyph, p->dark ? opaque(0xffffff) : opaque(0x000000));
    // The expected colours are literals shared by both passes of the loop, so a hovered Close
    // looks the same in either theme.
    const WindowControlLook close = window_control_look(*p, WindowControlKind::Close, true);
    EXPECT_EQ(close.background, opaque(0xc42b1c));
    EXPECT_EQ(close.glyph, opaque(0xffffff));
  }
}

TEST(WindowControlsModel, DragSurfaceLeavesTheBandsOnTheLeftTopAndRight) {
  EXPECT_EQ(window_drag_rect({0, 0, 1120, 48}, kClip), (Rect{5, 5, 1115, 48}));
  // The right edge is 600, not 595: the band comes off the strip's own edge (1120 - 5 = 1115)
  // before the clip cuts it.
  EXPECT_EQ(window_drag_rect({0, 0, 1120, 48}, {0, 0, 600, 48}), (Rect{5, 5, 600, 48}));
}

}  // namespace
}  // namespace tolvane::ui
