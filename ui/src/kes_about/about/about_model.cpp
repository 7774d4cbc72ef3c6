/*
 * Computes the sizes, timing and geometry of the about dialog without drawing or keeping state.
 * emblem_clock turns the seconds since opening into progress values; the view passes these on to
 * the star, outline and sweep functions and paints the points they return. Coordinates are screen
 * pixels with y pointing down, except the emblem pieces, which are given in design units and
 * scaled in piece_outline.
 */
#include "ui/kes_about/about_model.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "ui/widgets/social_links_model.h"

namespace tolvane::ui {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kStarSpacing = 96.0f;
constexpr float kDesignScale = 0.31f;
constexpr float kCornerRadius = 38.0f;
constexpr float kCornerOffset = 37.0f;
constexpr int kArcSamples = 11;

float clamp01(float x) { return std::clamp(x, 0.0f, 1.0f); }

}  // namespace

const std::array<EmblemPiece, 4> kEmblemPieces{{
    {{167, 185}, opaque(0x4f46e5), 0.0f},
    {{167, 363}, opaque(0x0d9488), 0.0f},
    {{345, 363}, opaque(0xf59e0b), 0.0f},
    {{357, 149}, opaque(0xec2938), kPi / 10},
}};

// A width of 400 leaves 320, while 700 would leave 620 and is capped at 580.
float about_body_width(float content_width) { return std::clamp(content_width - 80.0f, 0.0f, 580.0f); }
float about_body_min_height(float content_height) { return std::max(0.0f, content_height - 80.0f); }
float licences_scroll_height(float content_height) { return std::max(100.0f, content_height - 260.0f); }

float social_row_width(std::size_t links) {
  const auto n = static_cast<float>(links);
  // n buttons have n - 1 gaps; the max keeps an empty row at width 0 instead of a negative gap.
  return social_button_size(kCommunityIconSize) * n + kSocialRowSpacing * std::max(n - 1.0f, 0.0f);
}

// Expects x from 0 to 1, which emblem_clock ensures by clamping first; outside that range the
// curve does not level off.
float smoothstep(float x) { return x * x * (3.0f - 2.0f * x); }

EmblemClock emblem_clock(double seconds, bool reduced_motion) {
  EmblemClock clock;
  // With reduced motion the clock keeps its default values, whatever the time.
  if (reduced_motion) return clock;
  // NaN, infinite and negative times count as 0, so the animation then shows its first moment.
  const double t = std::isfinite(seconds) && seconds > 0.0 ? seconds : 0.0;
  const auto tf = static_cast<float>(t);
  clock.fade = std::min(tf / 0.6f, 1.0f);
  // One turn takes 64 seconds, so 16 seconds give a quarter turn. The remainder is taken in double
  // before narrowing, which keeps the motion smooth when the dialog stays open for long.
  clock.turn = static_cast<float>(2.0 * std::numbers::pi * std::fmod(t, 64.0) / 64.0);
  clock.sweep = static_cast<float>(std::fmod(t, 4.0) / 4.0);
  for (std::size_t i = 0; i < 4; ++i) {
    const float offset = 0.1f * static_cast<float>(i);
    // Pieces start 0.1 seconds apart, and each fill begins when its own outline is complete. The
    // last piece is outlined from 0.3 to 1.2 seconds and filled from 1.2 to 1.75.
    clock.outline[i] = clamp01((tf - offset) / 0.9f);
    clock.fill[i] = smoothstep(clamp01((tf - 0.9f - offset) / 0.55f));
  }
  return clock;
}

EmblemFades emblem_fades(bool dark) {
  return dark ? EmblemFades{0.16f, 0.86f, 0.95f, 0.8f} : EmblemFades{0.12f, 0.94f, 0.9f, 0.6f};
}

Vec2 rotate(Vec2 v, float angle) {
  const float c = std::cos(angle);
  const float s = std::sin(angle);
  return {v.x * c - v.y * s, v.x * s + v.y * c};
}

std::vector<Vec2> star_centres(const Rect& canvas, float turn) {
  const float diagonal = std::hypot(canvas.width(), canvas.height());
  // The grid reaches a full diagonal from the centre in both directions, so the canvas stays
  // covered at any turn. A canvas of 400 by 300 has the diagonal 500, giving n = 6 and 13 by 13
  // centres; the caller skips those out of sight.
  const int n = static_cast<int>(std::ceil(diagonal / kStarSpacing));
  const Vec2 c = canvas.centre();
  std::vector<Vec2> centres;
  centres.reserve(static_cast<std::size_t>((2 * n + 1) * (2 * n + 1)));
  for (int i = -n; i <= n; ++i) {
    for (int j = -n; j <= n; ++j) {
      centres.push_back(c + rotate({kStarSpacing * static_cast<float>(i), kStarSpacing * static_cast<float>(j)}, turn));
    }
  }
  return centres;
}

std::vector<Vec2> star_points(Vec2 centre, float turn) {
  std::vector<Vec2> points;
  points.reserve(16);
  for (int k = 0; k < 16; ++k) {
    const float angle = turn - kPi / 2 + static_cast<float>(k) * kPi / 8;
    // Alternating radii make eight tips. Tips reach 48, half the grid spacing, so neighbouring
    // stars touch, and they keep touching because grid and stars turn by the same angle.
    const float radius = k % 2 == 0 ? 48.0f : 24.0f;
    points.push_back({centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle)});
  }
  return points;
}

// The index must be below the number of emblem pieces; it is not checked.
std::vector<Vec2> piece_outline(std::size_t index, Vec2 canvas_centre) {
  const EmblemPiece& piece = kEmblemPieces[index];
  // Corner centres with the angle each quarter arc starts at, clockwise on screen from the top right.
  const std::array<std::pair<Vec2, float>, 4> corners{{
      {{kCornerOffset, -kCornerOffset}, -kPi / 2},
      {{kCornerOffset, kCornerOffset}, 0.0f},
      {{-kCornerOffset, kCornerOffset}, kPi / 2},
      {{-kCornerOffset, -kCornerOffset}, kPi},
  }};
  // (256, 256) is the design's centre. A piece at (167, 185) lies (-89, -71) from it, about
  // (-27.6, -22.0) pixels after scaling.
  const Vec2 placed = canvas_centre + (piece.centre - Vec2{256, 256}) * kDesignScale;
  std::vector<Vec2> points;
  points.reserve(4 * kArcSamples + 1);
  for (const auto& [corner, start] : corners) {
    for (int s = 0; s < kArcSamples; ++s) {
      // Dividing by one less than the sample count puts a point on both ends of the quarter arc,
      // in steps of 9 degrees.
      const float angle = start + (kPi / 2) * static_cast<float>(s) / (kArcSamples - 1);
      const Vec2 local{corner.x + kCornerRadius * std::cos(angle), corner.y + kCornerRadius * std::sin(angle)};
      points.push_back(placed + rotate(local * kDesignScale, piece.turn));
    }
  }
  // Repeats the first point so that outline_walk also covers the closing side.
  points.push_back(points.front());
  return points;
}

// Returns the part of the line covered at this progress, ending in an interpolated point. On a
// closed square with sides of 10, progress 0.625 is a length of 25: two whole sides, then 5 along
// the third.
std::vector<Vec2> outline_walk(const std::vector<Vec2>& points, float progress) {
  if (points.empty()) return {};
  float perimeter = 0.0f;
  for (std::size_t i = 1; i < points.size(); ++i)
    perimeter += std::hypot(points[i].x - points[i - 1].x, points[i].y - points[i - 1].y);
  float left = clamp01(progress) * perimeter;
  std::vector<Vec2> walked{points.front()};
  for (std::size_t i = 1; i < points.size(); ++i) {
    const Vec2 d = points[i] - points[i - 1];
    const float length = std::hypot(d.x, d.y);
    if (length <= left) {
      walked.push_back(points[i]);
      left -= length;
      continue;
    }
    if (length > 0.0f) walked.push_back(points[i - 1] + d * (left / length));
    break;
  }
  return walked;
}

std::vector<SweepSegment> sweep_segments(const Rect& canvas, float phase, float fade, float theme_fade) {
  std::vector<SweepSegment> segments;
  segments.reserve(30);
  // The 90 pixel streak lies wholly left of the canvas at phase 0 and starts at its right edge at
  // phase 1, so the jump back to the start is out of sight.
  const float start = canvas.left - 180.0f + phase * (canvas.width() + 180.0f);
  for (int k = 0; k < 30; ++k) {
    const float head = static_cast<float>(k) / 30.0f;
    // Brightness grows with the square of the position: nothing at the tail, a quarter at segment
    // 15, strongest at the right end.
    segments.push_back({start + 3.0f * static_cast<float>(k), head * head * fade * theme_fade});
  }
  return segments;
}

}  // namespace tolvane::ui
