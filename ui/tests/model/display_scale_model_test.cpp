#include "ui/toolkit/display_scale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

namespace tolvane::ui {
namespace {

TEST(DisplayScale, FollowsTheContentScaleAndNeverShrinks) {
  struct Case {
    float content;
    float framebuffer;
    DisplayScale want;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {
      {1.0f, 1.0f, {1.0f, 1.0f}},
      // Windows at 125, 150, 175 and 200 %; X11 with Xft.dpi 144 and 192.
      {1.25f, 1.0f, {1.25f, 1.25f}},
      {1.5f, 1.0f, {1.5f, 1.5f}},
      {1.75f, 1.0f, {1.75f, 1.75f}},
      {2.0f, 1.0f, {2.0f, 2.0f}},
      // Below 1 (Xft.dpi 72), or nothing usable, counts as 1.
      {0.75f, 1.0f, {1.0f, 1.0f}},
      {0.0f, 1.0f, {1.0f, 1.0f}},
      {nan, nan, {1.0f, 1.0f}},
      // A system that scales the window itself: its framebuffer already holds the content scale.
      {2.0f, 2.0f, {1.0f, 2.0f}},
      {3.0f, 2.0f, {1.5f, 3.0f}},
      {1.0f, 2.0f, {1.0f, 2.0f}},
  };
  for (const Case& c : cases) {
    const DisplayScale got = display_scale(c.content, c.framebuffer);
    EXPECT_EQ(got, c.want) << "content " << c.content << ", framebuffer " << c.framebuffer << ": got "
                           << got.units_per_point << " / " << got.pixels_per_point;
  }
}

TEST(DisplayScale, WindowSizesInPointsBecomeWholeUnits) {
  EXPECT_EQ(scaled_units(1120, 1.0f), 1120);
  EXPECT_EQ(scaled_units(1120, 1.5f), 1680);
  EXPECT_EQ(scaled_units(760, 1.25f), 950);
  EXPECT_EQ(scaled_units(500, 1.75f), 875);
  EXPECT_EQ(scaled_units(760, 2.0f), 1520);
  EXPECT_EQ(scaled_units(721, 1.5f), 1082);  // 1081.5 rounds up
  EXPECT_EQ(scaled_units(720, 0.5f), 720);   // never below the size in points
  EXPECT_EQ(scaled_units(0, 1.5f), 1);       // a window has at least one unit
}

// Whether `points` lies on a pixel boundary at `ppp`.
bool on_pixel(float points, float ppp) {
  const float pixels = points * ppp;
  return std::abs(pixels - std::round(pixels)) < 1e-3f;
}

TEST(DisplayScale, HairlinesCoverWholePixelsBetweenWholeScales) {
  for (const float ppp : {1.25f, 1.5f, 1.75f, 2.0f, 2.5f}) {
    SCOPED_TRACE(ppp);
    // A panel's separator half a point inside its edge at 48 pt, and one at a measured 37.3 pt.
    for (const float y : {47.5f, 37.3f, 0.5f}) {
      const std::optional<Rect> band = snapped_line_band({10.0f, y}, {300.3f, y}, 1.0f, ppp);
      ASSERT_TRUE(band);
      EXPECT_TRUE(on_pixel(band->top, ppp) && on_pixel(band->bottom, ppp) && on_pixel(band->left, ppp) &&
                  on_pixel(band->right, ppp))
          << band->top << " " << band->bottom;
      // A hairline stays one pixel between whole scales, two at 200 %; within a pixel of where
      // the line was asked for.
      EXPECT_NEAR((band->bottom - band->top) * ppp, std::floor(ppp), 1e-3f);
      EXPECT_LE(std::abs((band->top + band->bottom) / 2 - y) * ppp, 0.5f + 1e-3f);
    }
    // A vertical line of two points is whole pixels wide too, the ends in the order given or not.
    const std::optional<Rect> band = snapped_line_band({100.2f, 300.0f}, {100.2f, 20.0f}, 2.0f, ppp);
    ASSERT_TRUE(band);
    EXPECT_NEAR((band->right - band->left) * ppp, std::floor(2.0f * ppp), 1e-3f);
    EXPECT_TRUE(on_pixel(band->left, ppp) && on_pixel(band->right, ppp));
    EXPECT_LT(band->top, band->bottom);
  }
  // One pixel per point keeps the layout's own placement; slanted lines are left to the rasteriser.
  EXPECT_FALSE(snapped_line_band({0, 47.5f}, {100, 47.5f}, 1.0f, 1.0f));
  EXPECT_FALSE(snapped_line_band({0, 0}, {100, 3}, 1.0f, 1.5f));
  EXPECT_FALSE(snapped_line_band({5, 5}, {5, 5}, 1.0f, 1.5f));
  EXPECT_FALSE(snapped_line_band({0, 5}, {100, 5}, 0.0f, 1.5f));
}

TEST(DisplayScale, BordersSnapToWholePixels) {
  const Rect card{20.3f, 70.1f, 276.6f, 338.9f};
  for (const float ppp : {1.0f, 1.25f, 1.5f, 1.75f}) {
    const Rect r = snap_to_pixels(card, ppp);
    EXPECT_TRUE(on_pixel(r.left, ppp) && on_pixel(r.top, ppp) && on_pixel(r.right, ppp) && on_pixel(r.bottom, ppp))
        << ppp;
    EXPECT_LE(std::abs(r.left - card.left) * ppp, 0.5f + 1e-3f);
    EXPECT_NEAR(snapped_line_width(1.0f, ppp) * ppp, 1.0f, 1e-3f);
    EXPECT_NEAR(snapped_line_width(0.2f, ppp) * ppp, 1.0f, 1e-3f);  // never thinner than a pixel
  }
  EXPECT_NEAR(snapped_line_width(2.0f, 1.25f) * 1.25f, 2.0f, 1e-3f);  // 2.5 pixels: 2
  EXPECT_NEAR(snapped_line_width(1.0f, 2.0f) * 2.0f, 2.0f, 1e-3f);    // a point is two at 200 %
}

}  // namespace
}  // namespace tolvane::ui
