// The about dialog's sizes and the emblem's clock and geometry.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "ui/kes_about/about_model.h"

namespace tolvane::ui {
namespace {

// For values that go through float arithmetic. Results that are exact by construction, such as
// clamped ends, are compared with EXPECT_EQ.
constexpr float kTolerance = 1e-4f;

// Starts at the second point, so an empty list or a single point has length 0.
float path_length(const std::vector<Vec2>& points) {
  float total = 0.0f;
  for (std::size_t i = 1; i < points.size(); ++i)
    total += std::hypot(points[i].x - points[i - 1].x, points[i].y - points[i - 1].y);
  return total;
}

TEST(AboutSizes, BodyWidthHeightAndLicenceArea) {
  struct Case {
    float content;
    float width, min_height, licences;
  };
  // The figures fit simple limits: width is content - 80 held between 0 and 580, the minimum
  // height is content - 80 but not below 0, and the licence area is content - 260 but at least
  // 100. For 400 that gives 320, 320 and 140.
  const std::vector<Case> cases = {
      {60, 0, 0, 100}, {80, 0, 0, 100}, {400, 320, 320, 140}, {660, 580, 580, 400}, {1200, 580, 1120, 940}};
  for (const Case& c : cases) {
    EXPECT_EQ(about_body_width(c.content), c.width) << c.content;
    EXPECT_EQ(about_body_min_height(c.content), c.min_height) << c.content;
    EXPECT_EQ(licences_scroll_height(c.content), c.licences) << c.content;
  }
}

TEST(EmblemClockRule, OpeningSequenceTurnAndSweep) {
  const EmblemClock start = emblem_clock(0.0, false);
  EXPECT_EQ(start.fade, 0.0f);
  EXPECT_EQ(start.outline[0], 0.0f);
  EXPECT_EQ(start.fill[0], 0.0f);

  const EmblemClock early = emblem_clock(0.45, false);
  // The outlines start one after another. The values fit 0.9 s for a piece and a delay of 0.1 s
  // between pieces: 0.45 / 0.9 = 0.5 for piece 0 and (0.45 - 0.3) / 0.9 = 1/6 for piece 3.
  EXPECT_NEAR(early.outline[0], 0.5f, kTolerance);
  EXPECT_NEAR(early.outline[3], 1.0f / 6.0f, kTolerance);
  EXPECT_NEAR(early.fade, 0.75f, kTolerance);
  for (float fill : emblem_clock(0.9, false).fill) EXPECT_EQ(fill, 0.0f);
  EXPECT_NEAR(emblem_clock(1.175, false).fill[0], 0.5f, kTolerance) << "smoothstep's midpoint";

  // 1.75 s is the end of the opening sequence; at 10 s the pieces must still be fully drawn.
  for (const double t : {1.75, 10.0}) {
    const EmblemClock done = emblem_clock(t, false);
    for (std::size_t i = 0; i < 4; ++i) {
      EXPECT_NEAR(done.outline[i], 1.0f, kTolerance) << t;
      EXPECT_NEAR(done.fill[i], 1.0f, kTolerance) << t;
    }
  }
  // One full turn takes 64 s, so 16 s is a quarter turn and at 64 s the angle is back at 0 instead
  // of growing to 2 pi.
  EXPECT_NEAR(emblem_clock(16.0, false).turn, std::numbers::pi_v<float> / 2, kTolerance);
  EXPECT_NEAR(emblem_clock(64.0, false).turn, 0.0f, kTolerance);
  EXPECT_NEAR(emblem_clock(5.0, false).sweep, 0.25f, kTolerance);

  // A negative, NaN or infinite time gives the values of the start, so no NaN reaches the drawing.
  for (const double odd : {-3.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
    const EmblemClock clock = emblem_clock(odd, false);
    EXPECT_EQ(clock.fade, 0.0f) << odd;
    EXPECT_EQ(clock.turn, 0.0f) << odd;
  }
  // With the second argument true the time no longer counts: 0.2 s already gives the finished
  // emblem, unturned, with the sweep at its resting phase.
  const EmblemClock still = emblem_clock(0.2, true);
  EXPECT_EQ(still.fade, 1.0f);
  EXPECT_EQ(still.turn, 0.0f);
  EXPECT_EQ(still.sweep, 0.5f);
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(still.outline[i] + still.fill[i], 2.0f);
}

TEST(EmblemClockRule, ThemeFades) {
  const EmblemFades light = emblem_fades(false);
  const EmblemFades dark = emblem_fades(true);
  EXPECT_EQ(light.stars, 0.12f);
  EXPECT_EQ(dark.stars, 0.16f);
  EXPECT_EQ(light.fill, 0.94f);
  EXPECT_EQ(dark.fill, 0.86f);
  EXPECT_EQ(light.outline, 0.9f);
  EXPECT_EQ(dark.outline, 0.95f);
  EXPECT_EQ(light.sweep, 0.6f);
  EXPECT_EQ(dark.sweep, 0.8f);
}

TEST(EmblemGeometry, StarsLatticeAndPieces) {
  const std::vector<Vec2> star = star_points({100, 100}, 0.0f);
  // 16 points are 8 tips and 8 notches in turn: the first lies 48 from the centre (100 - 52), the
  // second 24.
  ASSERT_EQ(star.size(), 16u);
  EXPECT_NEAR(star[0].x, 100.0f, kTolerance);
  EXPECT_NEAR(star[0].y, 52.0f, kTolerance) << "the first tip points up";
  EXPECT_NEAR(std::hypot(star[1].x - 100, star[1].y - 100), 24.0f, kTolerance);

  const Rect canvas{0, 0, 400, 150};
  // ceil(427.2 / 96) = 5: an 11 x 11 lattice around the centre.
  const std::vector<Vec2> centres = star_centres(canvas, 0.0f);
  ASSERT_EQ(centres.size(), 121u);
  // Index 60 is 5 * 11 + 5, the middle of the 11 x 11 lattice.
  EXPECT_EQ(centres[60], canvas.centre());
  // The neighbour of the centre ends up 96 to the left at the same height, so the lattice turns
  // about the canvas centre as a whole.
  const Vec2 turned = star_centres(canvas, std::numbers::pi_v<float> / 2)[61];  // i = 0, j = 1
  EXPECT_NEAR(turned.x, 200.0f - 96.0f, kTolerance);
  EXPECT_NEAR(turned.y, 75.0f, 1e-3f);

  for (std::size_t i = 0; i < 4; ++i) {
    const std::vector<Vec2> outline = piece_outline(i, {256, 256});
    ASSERT_EQ(outline.size(), 45u);
    // The first point is repeated at the end, which closes the outline and lets path_length count
    // its last side.
    EXPECT_EQ(outline.front(), outline.back());
  }
  // Piece 0 unturned: its first point is the top of the top-right arc, 0.31 pt per unit.
  const Vec2 first = piece_outline(0, {256, 256})[0];
  EXPECT_NEAR(first.x, 256 + 0.31f * (167 - 256 + 37), kTolerance);
  EXPECT_NEAR(first.y, 256 + 0.31f * (185 - 256 - 37 - 38), kTolerance);
  // Piece 3 turns by pi/10 about its own centre.
  const Vec2 centre3{256 + 0.31f * (357 - 256), 256 + 0.31f * (149 - 256)};
  // Taking off the piece's centre leaves the offset (37, -75), scaled by 0.31 and turned.
  const Vec2 tip = piece_outline(3, {256, 256})[0] - centre3;
  const Vec2 expected = rotate(Vec2{37, -75} * 0.31f, std::numbers::pi_v<float> / 10);
  EXPECT_NEAR(tip.x, expected.x, kTolerance);
  EXPECT_NEAR(tip.y, expected.y, kTolerance);
}

TEST(EmblemGeometry, OutlineWalkCoversItsShareOfThePerimeter) {
  const std::vector<Vec2> outline = piece_outline(1, {0, 0});
  const float perimeter = path_length(outline);
  EXPECT_EQ(outline_walk(outline, 1.0f).size(), 45u);
  for (const float share : {0.5f, 1.0f / 6.0f, 0.01f}) {
    const std::vector<Vec2> walked = outline_walk(outline, share);
    EXPECT_NEAR(path_length(walked), share * perimeter, 1e-3f) << share;
    EXPECT_EQ(walked.front(), outline.front());
  }
  const std::vector<Vec2> none = outline_walk(outline, 0.0f);
  ASSERT_EQ(none.size(), 2u);
  EXPECT_EQ(none[1], none[0]) << "the first segment contributes its start: a path of no length";
  const std::vector<Vec2> square{{0, 0}, {10, 0}, {10, 10}};
  // The path is 20 long, so 0.75 of it is 15: the whole first side and 5 of the second, which ends
  // at (10, 5).
  const std::vector<Vec2> half = outline_walk(square, 0.75f);
  ASSERT_EQ(half.size(), 3u);
  EXPECT_EQ(half[2], (Vec2{10, 5}));
}

TEST(EmblemGeometry, SweepCrossesTheCanvas) {
  const Rect canvas{10, 0, 410, 150};
  const std::vector<SweepSegment> start = sweep_segments(canvas, 0.0f, 1.0f, 0.6f);
  ASSERT_EQ(start.size(), 30u);
  EXPECT_EQ(start[0].x, 10.0f - 180.0f);
  EXPECT_EQ(start[0].fade, 0.0f);
  // The fade grows with the square of the position along the tail, i / 30, times the strength
  // given last.
  EXPECT_NEAR(start[29].fade, (29.0f / 30) * (29.0f / 30) * 0.6f, kTolerance);
  // The start moves by the canvas width plus 180: 10 - 180 + 580 = 410.
  EXPECT_EQ(sweep_segments(canvas, 1.0f, 1.0f, 0.6f)[0].x, 410.0f) << "past the right edge at the end";
  // At the resting phase the head sits at the centre: its end at left - 180 + (w + 180) / 2 + 90.
  const std::vector<SweepSegment> rest = sweep_segments(canvas, 0.5f, 1.0f, 0.8f);
  // Segments are 3 wide, so the last one ends 90 past the start: 120 + 90 = 210, the middle of 10
  // and 410.
  EXPECT_NEAR(rest[29].x + 3.0f, 10.0f - 180.0f + 290.0f + 90.0f, kTolerance);
}

}  // namespace
}  // namespace tolvane::ui
