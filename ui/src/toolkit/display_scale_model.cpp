#include "ui/toolkit/display_scale.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace tolvane::ui {

namespace {

float at_least_one(float factor) { return std::isfinite(factor) && factor > 1.0f ? factor : 1.0f; }

float snap(float points, float ppp) { return std::round(points * ppp) / ppp; }

// Whole pixels for a line `width` points thick: a hairline stays one pixel between whole scales
// (1.5 pixels would smear over two).
float line_pixels(float width, float ppp) { return std::max(1.0f, std::floor(width * ppp + 1e-3f)); }

}  // namespace

DisplayScale display_scale(float content_scale, float framebuffer_scale) {
  const float framebuffer = at_least_one(framebuffer_scale);
  const float units = at_least_one(at_least_one(content_scale) / framebuffer);
  return {units, units * framebuffer};
}

int scaled_units(float points, float per_point) {
  return std::max(1, static_cast<int>(std::lround(points * at_least_one(per_point))));
}

Rect snap_to_pixels(const Rect& rect, float pixels_per_point) {
  const float ppp = at_least_one(pixels_per_point);
  return {snap(rect.left, ppp), snap(rect.top, ppp), snap(rect.right, ppp), snap(rect.bottom, ppp)};
}

float snapped_line_width(float width, float pixels_per_point) {
  const float ppp = at_least_one(pixels_per_point);
  return line_pixels(width, ppp) / ppp;
}

std::optional<Rect> snapped_line_band(Vec2 from, Vec2 to, float width, float pixels_per_point) {
  const float ppp = at_least_one(pixels_per_point);
  if (ppp == 1.0f || width <= 0.0f) return std::nullopt;
  const bool horizontal = from.y == to.y;
  const bool vertical = from.x == to.x;
  if (horizontal == vertical) return std::nullopt;  // slanted, or a single point
  const float pixels = line_pixels(width, ppp);
  // The first pixel across: the band's centre as near the line's as whole pixels allow.
  const auto across = [&](float centre) {
    const float first = std::round(centre * ppp - pixels / 2);
    return std::pair{first / ppp, (first + pixels) / ppp};
  };
  if (horizontal) {
    const auto [top, bottom] = across(from.y);
    return Rect{snap(std::min(from.x, to.x), ppp), top, snap(std::max(from.x, to.x), ppp), bottom};
  }
  const auto [left, right] = across(from.x);
  return Rect{left, snap(std::min(from.y, to.y), ppp), right, snap(std::max(from.y, to.y), ppp)};
}

}  // namespace tolvane::ui
