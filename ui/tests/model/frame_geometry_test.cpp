// Where the window frame puts the navigation pane, the details drawer and scrim, the lightbox, the
// toasts and the resize zones, as tables.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/app/frame_geometry.h"
#include "ui/details/details_body_model.h"

namespace tolvane::ui {
namespace {

// Both functions clamp to 180 to 360, but only the stored width is rounded to a whole number:
// 250.5 starts as 250.5 and is stored as 251, while 250.49 is stored as 250.
TEST(FrameGeometry, NavigationWidthStartsAndIsStoredWithin180To360) {
  struct Case {
    float in;
    float start;
    float stored;
  };
  for (const Case& c : {Case{100, 180, 180}, Case{230, 230, 230}, Case{500, 360, 360}, Case{250.5f, 250.5f, 251},
                        Case{250.49f, 250.49f, 250}, Case{359.6f, 359.6f, 360}}) {
    // Names the input in a failure, as every row fails on the same lines.
    SCOPED_TRACE(c.in);
    EXPECT_EQ(navigation_start_width(c.in), c.start);
    EXPECT_EQ(navigation_stored_width(c.in), c.stored);
  }
}

// Rects are given as left, top, right, bottom. Each strip takes the footer's top and bottom and
// fills the width the footer leaves free: a footer starting at x = 240 leaves 0 to 240. A footer
// of full width or of no height leaves no strip at all.
TEST(FrameGeometry, TheScrimAlsoCoversWhatLiesBesideANarrowFooter) {
  const Rect screen{0, 0, 1200, 800};
  struct Case {
    const char* what;
    Rect footer;
    std::vector<Rect> beside;
  };
  const Case cases[] = {
      {"the pane on the left", {240, 766, 1200, 800}, {{0, 766, 240, 800}}},
      {"the pane on the right", {0, 766, 960, 800}, {{960, 766, 1200, 800}}},
      {"a footer across the window", {0, 766, 1200, 800}, {}},
      {"no footer", {0, 800, 1200, 800}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(scrim_beside_footer(screen, c.footer), c.beside) << c.what;
}

// Half the window is clamped first and cut to the window's width last: 800 gives 400, raised to
// 440; 2000 gives 1000, lowered to 680; 400 gives 200, raised to 440 and then cut to 400.
TEST(FrameGeometry, DrawerIsHalfTheWindowWithin440To680AndNeverWiderThanIt) {
  struct Case {
    float window;
    float drawer;
  };
  for (const Case& c : {Case{1200, 600}, Case{800, 440}, Case{2000, 680}, Case{400, 400}}) {
    SCOPED_TRACE(c.window);
    const Rect screen{0, 0, c.window, 700};
    // The second argument is how far the drawer has slid in, from 0 (closed) to 1 (open).
    const DrawerGeometry open = drawer_geometry(screen, 1.0f);
    EXPECT_EQ(open.drawer.width(), c.drawer);
    EXPECT_EQ(open.drawer.right, c.window) << "open, it is flush with the right edge";
    EXPECT_EQ(open.drawer.top, 48.0f) << "below the header";
    EXPECT_EQ(open.drawer.bottom, 700.0f - 34.0f) << "above the footer";
    // The scrim spans the full width but only the drawer's height, from 48 to 700 - 34 = 666,
    // leaving header and footer uncovered.
    EXPECT_EQ(open.scrim, (Rect{0, 48, c.window, 666}));
    const DrawerGeometry closed = drawer_geometry(screen, 0.0f);
    EXPECT_EQ(closed.drawer.left, c.window) << "closed, it lies just beyond the right edge";
    // Halfway through the slide, half the drawer is in view: for a 1200 window its left edge is at
    // 1200 - 600 / 2 = 900.
    EXPECT_EQ(drawer_geometry(screen, 0.5f).drawer.left, c.window - c.drawer / 2);
  }
  // A window lower than the header and footer leaves the drawer no height, never a negative one.
  const DrawerGeometry flat = drawer_geometry({0, 0, 800, 60}, 1.0f);
  // In a window 60 high the bottom edge would be at 60 - 34 = 26, above the top edge at 48, so the
  // height must be held at zero.
  EXPECT_EQ(flat.drawer.height(), 0.0f);
  EXPECT_EQ(flat.drawer.top, 48.0f);
}

// The flag picks the full strength, 170 or 105, and the slide scales it. The slide is clamped to 0
// to 1, otherwise 1.5 would give 255 and -1 a negative alpha.
TEST(FrameGeometry, ScrimStrengthFollowsTheSlideAndTheTheme) {
  EXPECT_EQ(scrim_alpha(1.0f, true), 170);
  EXPECT_EQ(scrim_alpha(1.0f, false), 105);
  EXPECT_EQ(scrim_alpha(0.5f, true), 85);
  EXPECT_EQ(scrim_alpha(0.5f, false), 53) << "52.5 rounds to the nearest integer, away from zero";
  EXPECT_EQ(scrim_alpha(0.0f, true), 0);
  EXPECT_EQ(scrim_alpha(1.5f, true), 170) << "clamped";
  EXPECT_EQ(scrim_alpha(-1.0f, false), 0);
}

TEST(FrameGeometry, LightboxBoxIsSixteenByTenCentredWithRoomAround) {
  struct Case {
    float w;
    float h;
    float box_w;
  };
  for (const Case& c : {Case{1920, 1080, 1400}, Case{1280, 720, 844.8f}, Case{3000, 3000, 1400}, Case{200, 150, 1}}) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    const Rect box = lightbox_box({0, 0, c.w, c.h});
    EXPECT_NEAR(box.width(), c.box_w, 0.01f);
    EXPECT_NEAR(box.height(), c.box_w * 0.625f, 0.01f);
    EXPECT_NEAR(box.centre().x, c.w / 2, 0.01f);
    EXPECT_NEAR(box.centre().y, c.h / 2, 0.01f);
  }
  const Rect box = lightbox_box({0, 0, 1920, 1080});
  // The arrows sit outside the box with a gap of 16. Here the box runs from 260 to 1660, so the
  // previous button ends at 244 and the next one starts at 1676.
  EXPECT_EQ(lightbox_previous_rect(box).right, box.left - 16);
  EXPECT_EQ(lightbox_next_rect(box).left, box.right + 16);
  EXPECT_EQ(lightbox_next_rect(box).size(), (Vec2{36, 36}));
  EXPECT_EQ(lightbox_next_rect(box).centre().y, box.centre().y);
  // The close button is placed from the window's top right corner, not from the box: 34 square and
  // 16 in from both edges.
  EXPECT_EQ(lightbox_close_rect({0, 0, 1920, 1080}), (Rect{1920 - 16 - 34, 16, 1920 - 16, 50}));
}

// The index counts from zero and the caption from one, so index 1 of 3 reads 2/3. An index past
// the end is clamped to the last picture.
TEST(FrameGeometry, CaptionCountsPicturesOnlyWhenThereAreTwoOrMore) {
  EXPECT_EQ(picture_caption_line("Library", 0, 1), "Library");
  EXPECT_EQ(picture_caption_line("Library", 1, 3), "Library \xC2\xB7 2/3");
  EXPECT_EQ(picture_caption_line("Library", 7, 3), "Library \xC2\xB7 3/3") << "an index past the end shows the last";
  EXPECT_EQ(picture_caption_line("", 0, 0), "");
}

// Clamping comes before stepping: index 9 of 3 becomes 2, so next is 0 and previous is 1. Wrapping
// 9 directly would give (9 + 1) % 3 = 1 for next. The index is unsigned, so stepping back from 0
// has to wrap to the last picture explicitly.
TEST(FrameGeometry, PictureStepsWrapAroundAfterTheIndexIsKeptInRange) {
  struct Case {
    std::size_t index;
    std::size_t count;
    std::size_t next;
    std::size_t previous;
  };
  for (const Case& c : {Case{0, 3, 1, 2}, Case{2, 3, 0, 1}, Case{9, 3, 0, 1}, Case{0, 2, 1, 1}, Case{0, 1, 0, 0}}) {
    SCOPED_TRACE(std::to_string(c.index) + " of " + std::to_string(c.count));
    EXPECT_EQ(next_picture(c.index, c.count), c.next);
    EXPECT_EQ(previous_picture(c.index, c.count), c.previous);
  }
  // Right then Left in one frame: the index ends where the clamp put it.
  EXPECT_EQ(previous_picture(next_picture(9, 3), 3), 2u);
}

TEST(FrameGeometry, ToastsHangFromTheBottomRightCorner) {
  // The anchor is 20 in from the right and 46 up from the bottom, which is 12 above a footer 34
  // high.
  EXPECT_EQ(toast_anchor({0, 0, 1120, 760}), (Vec2{1100, 714}));
}

// A point must lie less than 5 from an edge to hit a zone, so x = 5 at mid-height gives None.
// Along that edge the corner reaches up to 15: 14.9 is still NorthWest and 15 is North. The
// corners work from either side, as (10, 3) and (3, 10) show. Points outside the window hit
// nothing.
TEST(FrameGeometry, ResizeZonesAlongTheEdgesAndCorners) {
  const Rect screen{0, 0, 1000, 800};
  struct Case {
    Vec2 at;
    ResizeZone zone;
  };
  for (const Case& c : {
           Case{{10, 3}, ResizeZone::NorthWest},  // 3 pt below the top, 10 from the left
           Case{{3, 10}, ResizeZone::NorthWest},    Case{{14.9f, 4.9f}, ResizeZone::NorthWest},
           Case{{15, 3}, ResizeZone::North},        Case{{500, 0}, ResizeZone::North},
           Case{{990, 2}, ResizeZone::NorthEast},   Case{{998, 12}, ResizeZone::NorthEast},
           Case{{4, 790}, ResizeZone::SouthWest},   Case{{10, 797}, ResizeZone::SouthWest},
           Case{{990, 797}, ResizeZone::SouthEast}, Case{{998, 790}, ResizeZone::SouthEast},
           Case{{500, 799}, ResizeZone::South},     Case{{999, 400}, ResizeZone::East},
           Case{{1000, 400}, ResizeZone::East},  // edges count as inside
           Case{{0, 400}, ResizeZone::West},        Case{{500, 400}, ResizeZone::None},
           Case{{5, 400}, ResizeZone::None},        Case{{-1, 400}, ResizeZone::None},
           Case{{500, 801}, ResizeZone::None},
       }) {
    SCOPED_TRACE(std::to_string(c.at.x) + "," + std::to_string(c.at.y));
    EXPECT_EQ(resize_zone(screen, c.at), c.zone);
  }
}

// The third flag is the right edge and the fourth the bottom; the first two are left and top. None
// has to equal a value-initialised ResizeEdges, in which no edge moves.
TEST(FrameGeometry, ZonesMoveTheirEdges) {
  EXPECT_EQ(resize_zone_edges(ResizeZone::NorthWest), (ResizeEdges{true, true, false, false}));
  EXPECT_EQ(resize_zone_edges(ResizeZone::SouthEast), (ResizeEdges{false, false, true, true}));
  EXPECT_EQ(resize_zone_edges(ResizeZone::East), (ResizeEdges{false, false, true, false}));
  EXPECT_EQ(resize_zone_edges(ResizeZone::None), ResizeEdges{});
}

}  // namespace
}  // namespace tolvane::ui
