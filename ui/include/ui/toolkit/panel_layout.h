#pragma once
// Where the window's panels go: each top, bottom or side panel takes a strip off the area still
// free, in the order the frame draws them; the central view gets what is left. Pure.

#include <cstdint>
#include <optional>

#include "ui/toolkit/geometry.h"

namespace tolvane::ui {

enum class PanelSide : std::uint8_t { Top, Bottom, Left, Right };

class PanelLayout {
 public:
  explicit PanelLayout(Rect screen) : free_(screen) {}

  // A strip `size` deep along `side` (never deeper than the free area, never negative); the free
  // area shrinks by it.
  Rect take(PanelSide side, float size);

  const Rect& remaining() const { return free_; }

 private:
  Rect free_;
};

// A panel's depth this frame: its content's depth in the last frame plus a margin on both sides;
// `initial` before any frame measured it; then clamped to min..max.
float panel_depth(std::optional<float> last_content, float margin, float initial, float min, float max);

// A side panel's width after its inner edge was dragged by `dx` points, within min..max.
float dragged_panel_width(PanelSide side, float width, float dx, float min, float max);

}  // namespace tolvane::ui
