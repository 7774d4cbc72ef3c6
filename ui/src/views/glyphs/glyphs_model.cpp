/*
 * Turns a toolbar glyph into plain line segments around a centre point, so drawing it needs no
 * font or image. The outline is sampled as points on circles, the points are joined into segments,
 * and the shape carries a stroke width that suits its size. Nothing is kept between calls, and the
 * result is in the caller's coordinates.
 */
#include "ui/views/glyphs/glyphs_model.h"

#include <cmath>
#include <numbers>

namespace tolvane::ui {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

Vec2 polar(Vec2 centre, float radius, float angle) {
  return {centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle)};
}

void add_polyline(GlyphShape& shape, const std::vector<Vec2>& points, bool closed) {
  // Comparing i + 1 with the size keeps an empty list from wrapping size() - 1 round to a huge
  // number.
  for (std::size_t i = 0; i + 1 < points.size(); ++i) shape.segments.push_back({points[i], points[i + 1]});
  // Two points would only get the same line drawn back over itself, so closing needs at least
  // three.
  if (closed && points.size() > 2) shape.segments.push_back({points.back(), points.front()});
}

// Eight square teeth round a ring, and the hole in the middle.
GlyphShape gear(Vec2 centre, float size) {
  GlyphShape shape;
  shape.stroke_width = std::max(1.2f, size / 12.0f);
  const float outer = size / 2;
  const float inner = outer * 0.72f;
  constexpr int kTeeth = 8;
  std::vector<Vec2> outline;
  for (int k = 0; k < kTeeth * 4; ++k) {
    // The 32 points come in pairs, outer then inner, so k = 0 and 1 lie at -5.625 and +5.625
    // degrees on the outer radius and the first tooth is centred on angle zero. Points 2 and 3
    // then drop to 72 percent of that radius.
    const float angle = static_cast<float>(k) * 2 * kPi / (kTeeth * 4) - kPi / (kTeeth * 4);
    outline.push_back(polar(centre, (k / 2) % 2 == 0 ? outer : inner, angle));
  }
  add_polyline(shape, outline, true);
  std::vector<Vec2> hole;
  constexpr int kHoleSegments = 12;
  for (int k = 0; k < kHoleSegments; ++k)
    hole.push_back(polar(centre, outer * 0.3f, static_cast<float>(k) * 2 * kPi / kHoleSegments));
  add_polyline(shape, hole, true);
  return shape;
}

// Three quarters of a circle turning clockwise, with the arrowhead at its end.
GlyphShape refresh(Vec2 centre, float size) {
  GlyphShape shape;
  shape.stroke_width = std::max(1.2f, size / 10.0f);
  const float radius = size * 0.42f;
  const float start = -kPi / 2 + 0.35f;
  const float end = start + 1.6f * kPi;
  constexpr int kSegments = 20;
  std::vector<Vec2> arc;
  // The arc covers 288 degrees from about -70 degrees; k runs up to and including kSegments, since
  // 20 segments need 21 points.
  for (int k = 0; k <= kSegments; ++k) arc.push_back(polar(centre, radius, start + (end - start) * k / kSegments));
  add_polyline(shape, arc, false);
  // The head points along the arc's direction at its start, where the turn ends.
  const Vec2 tip = arc.front();
  const Vec2 along{std::cos(start - kPi / 2), std::sin(start - kPi / 2)};
  const float head = size * 0.3f;
  const auto rotate = [](Vec2 v, float a) {
    return Vec2{v.x * std::cos(a) - v.y * std::sin(a), v.x * std::sin(a) + v.y * std::cos(a)};
  };
  shape.segments.push_back({tip, tip - rotate(along, 0.5f) * head});
  shape.segments.push_back({tip, tip - rotate(along, -0.5f - kPi / 2) * head});
  return shape;
}

}  // namespace

GlyphShape chrome_glyph_shape(ChromeGlyph glyph, Vec2 centre, float size) {
  return glyph == ChromeGlyph::Gear ? gear(centre, size) : refresh(centre, size);
}

}  // namespace tolvane::ui
