#pragma once
// Carries out the views' window commands on a GLFW window. GLFW 3.3 has no system move or resize,
// so both are emulated: the window follows the pointer while the primary button stays down.

#include <optional>

#include "ui/toolkit/viewport.h"

struct GLFWwindow;

namespace tolvane::ui {

class GlfwViewport {
 public:
  // `min_size`: the smallest window a resize may leave, in screen coordinates.
  GlfwViewport(GLFWwindow* window, Vec2 min_size);

  // Once per frame, after the frame's drawing: runs the queued commands, moves or resizes the
  // window while a move or resize is under way, and refreshes `commands.state`.
  void update(ViewportCommands& commands);

  // After a change of display scale: the smallest window in the new screen coordinates.
  void set_min_size(Vec2 min_size) { min_size_ = min_size; }

  bool moving() const { return move_.has_value(); }
  bool resizing() const { return resize_.has_value(); }

 private:
  Vec2 pointer_on_screen() const;
  Rect window_rect() const;

  struct Resize {
    Rect start;
    Vec2 pointer_start;
    ResizeEdges edges;
  };
  GLFWwindow* window_;
  Vec2 min_size_;
  std::optional<WindowMove> move_;
  std::optional<Resize> resize_;
};

}  // namespace tolvane::ui
