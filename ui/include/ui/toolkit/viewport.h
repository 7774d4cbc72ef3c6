#pragma once
// What the views ask of the window they draw in (close, maximise, restore, iconify, a move or a
// resize that follows the pointer), queued during the frame for the window code to carry out, and
// the arithmetic of the emulated move and resize. Pure.

#include <cstdint>
#include <utility>
#include <vector>

#include "ui/toolkit/geometry.h"

namespace tolvane::ui {

// Edges a resize moves; a corner moves two.
struct ResizeEdges {
  bool left = false;
  bool top = false;
  bool right = false;
  bool bottom = false;
  friend bool operator==(const ResizeEdges&, const ResizeEdges&) = default;
};

struct ViewportCommand {
  enum class Kind : std::uint8_t { Close, Maximise, Restore, Iconify, StartMove, StartResize };
  Kind kind = Kind::Close;
  ResizeEdges edges = ResizeEdges{};  // StartResize only
  friend bool operator==(const ViewportCommand&, const ViewportCommand&) = default;
};

// Facts about the window that the window code reports each frame.
struct ViewportState {
  bool maximised = false;
  bool focused = true;
};

class ViewportCommands {
 public:
  void send(ViewportCommand command) { pending_.push_back(command); }
  // Every command sent since the last take, in order.
  std::vector<ViewportCommand> take() { return std::exchange(pending_, {}); }
  const std::vector<ViewportCommand>& pending() const { return pending_; }

  ViewportState state;

 private:
  std::vector<ViewportCommand> pending_;
};

// A move that follows the pointer: the window keeps its offset to the pointer from the start.
struct WindowMove {
  Vec2 window_start;   // screen position of the window's top-left corner
  Vec2 pointer_start;  // screen position of the pointer
  Vec2 position(Vec2 pointer_now) const { return window_start + (pointer_now - pointer_start); }
};

// The window's rectangle (screen points) after the pointer moved by `delta` from where a resize of
// `edges` started; never smaller than `min_size`, the opposite edges staying put.
Rect resized_window(const Rect& start, ResizeEdges edges, Vec2 delta, Vec2 min_size);

}  // namespace tolvane::ui
