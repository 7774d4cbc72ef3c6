/*
 * Cuts panels off the sides of a shrinking free rectangle and works out their sizes. Each take()
 * starts from what earlier calls left, so the first panel taken gets the corners.
 */
#include "ui/toolkit/panel_layout.h"

#include <algorithm>

namespace tolvane::ui {

Rect PanelLayout::take(PanelSide side, float size) {
  const bool vertical = side == PanelSide::Top || side == PanelSide::Bottom;
  // With 100 points free, a request for 150 gets 100 and a negative one gets an empty strip.
  const float depth = std::clamp(size, 0.0f, vertical ? free_.height() : free_.width());
  Rect strip = free_;
  switch (side) {
    case PanelSide::Top:
      strip.bottom = free_.top + depth;
      free_.top = strip.bottom;
      break;
    case PanelSide::Bottom:
      strip.top = free_.bottom - depth;
      free_.bottom = strip.top;
      break;
    case PanelSide::Left:
      strip.right = free_.left + depth;
      free_.left = strip.right;
      break;
    case PanelSide::Right:
      strip.left = free_.right - depth;
      free_.right = strip.left;
      break;
  }
  return strip;
}

float panel_depth(std::optional<float> last_content, float margin, float initial, float min, float max) {
  const float depth = last_content ? *last_content + 2 * margin : initial;
  // std::clamp needs min <= max, so min wins a conflict: 200 and 150 give 200.
  return std::clamp(depth, min, std::max(min, max));
}

float dragged_panel_width(PanelSide side, float width, float dx, float min, float max) {
  // A right panel is dragged by its left edge, so dx of -10 widens 200 to 210.
  const float grown = side == PanelSide::Right ? width - dx : width + dx;
  return std::clamp(grown, min, std::max(min, max));
}

}  // namespace tolvane::ui
