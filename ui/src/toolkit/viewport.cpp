/*
 * Works out a window's rectangle during a resize by its edges.
 */
#include "ui/toolkit/viewport.h"

#include <algorithm>

namespace tolvane::ui {

Rect resized_window(const Rect& start, ResizeEdges edges, Vec2 delta, Vec2 min_size) {
  Rect r = start;
  // The opposite edge stays put: from 100 to 500 with a minimum of 300, the left edge stops at
  // 200.
  if (edges.left) r.left = std::min(start.left + delta.x, start.right - min_size.x);
  if (edges.right) r.right = std::max(start.right + delta.x, start.left + min_size.x);
  if (edges.top) r.top = std::min(start.top + delta.y, start.bottom - min_size.y);
  if (edges.bottom) r.bottom = std::max(start.bottom + delta.y, start.top + min_size.y);
  return r;
}

}  // namespace tolvane::ui
