#include "ui/toolkit/popup_placement.h"

#include <algorithm>

namespace tolvane::ui {

namespace {

// The preferred start if the extent fits there, else the other one if it does, else `preferred`.
float choose(float preferred, float other, float extent, float low, float high) {
  const auto fits = [&](float start) { return start >= low && start + extent <= high; };
  if (fits(preferred) || !fits(other)) return preferred;
  return other;
}

// Moves [start, start + extent] inside [low, high]; the low edge wins when it cannot fit.
float inwards(float start, float extent, float low, float high) {
  return std::max(low, std::min(start, high - extent));
}

}  // namespace

Rect place_popup(const Rect& anchor, Vec2 size, const Rect& screen, bool submenu, bool rtl) {
  float x = 0.0f;
  float y = 0.0f;
  if (submenu) {
    const float end_side = rtl ? anchor.left - size.x : anchor.right;
    const float start_side = rtl ? anchor.right : anchor.left - size.x;
    x = choose(end_side, start_side, size.x, screen.left, screen.right);
    y = anchor.top;
  } else {
    const float start_flush = rtl ? anchor.right - size.x : anchor.left;
    const float end_flush = rtl ? anchor.left : anchor.right - size.x;
    x = choose(start_flush, end_flush, size.x, screen.left, screen.right);
    y = choose(anchor.bottom, anchor.top - size.y, size.y, screen.top, screen.bottom);
  }
  return Rect::from_min_size(
      {inwards(x, size.x, screen.left, screen.right), inwards(y, size.y, screen.top, screen.bottom)}, size);
}

}  // namespace tolvane::ui
