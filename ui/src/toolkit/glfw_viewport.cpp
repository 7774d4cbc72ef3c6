/*
 * Applies queued window commands to a GLFW window and carries on moves and resizes that span many
 * frames. A start command records the window's geometry and the pointer; each update() then places
 * the window from that record until the left button is up. The window's maximised and focused
 * state goes back through the same commands object at the end.
 */
#include "ui/toolkit/glfw_viewport.h"

#include <GLFW/glfw3.h>

#include <cmath>

namespace tolvane::ui {

GlfwViewport::GlfwViewport(GLFWwindow* window, Vec2 min_size) : window_(window), min_size_(min_size) {}

// GLFW gives the cursor relative to the window's content area. Adding the window position, say 100
// + 20 = 120, keeps the result steady while the window moves under the pointer.
Vec2 GlfwViewport::pointer_on_screen() const {
  int x = 0;
  int y = 0;
  glfwGetWindowPos(window_, &x, &y);
  double cx = 0;
  double cy = 0;
  glfwGetCursorPos(window_, &cx, &cy);
  return {static_cast<float>(x + cx), static_cast<float>(y + cy)};
}

Rect GlfwViewport::window_rect() const {
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;
  glfwGetWindowPos(window_, &x, &y);
  glfwGetWindowSize(window_, &w, &h);
  return Rect::from_min_size({static_cast<float>(x), static_cast<float>(y)},
                             {static_cast<float>(w), static_cast<float>(h)});
}

void GlfwViewport::update(ViewportCommands& commands) {
  for (const ViewportCommand& command : commands.take()) {
    switch (command.kind) {
      case ViewportCommand::Kind::Close:
        glfwSetWindowShouldClose(window_, GLFW_TRUE);
        break;
      case ViewportCommand::Kind::Maximise:
        glfwMaximizeWindow(window_);
        break;
      case ViewportCommand::Kind::Restore:
        glfwRestoreWindow(window_);
        break;
      case ViewportCommand::Kind::Iconify:
        glfwIconifyWindow(window_);
        break;
      case ViewportCommand::Kind::StartMove:
        // A maximised window cannot move; it is restored first, as desktops do.
        if (glfwGetWindowAttrib(window_, GLFW_MAXIMIZED) == GLFW_TRUE) glfwRestoreWindow(window_);
        move_ = WindowMove{window_rect().min(), pointer_on_screen()};
        // A move and a resize exclude each other; the later command wins.
        resize_.reset();
        break;
      case ViewportCommand::Kind::StartResize:
        resize_ = Resize{window_rect(), pointer_on_screen(), command.edges};
        move_.reset();
        break;
    }
  }
  // Checked after the commands, so a start that arrives with the button already up ends here
  // before it moves anything.
  const bool held = glfwGetMouseButton(window_, GLFW_MOUSE_BUTTON_LEFT) == GLFW_PRESS;
  if (!held) {
    move_.reset();
    resize_.reset();
  }
  if (move_) {
    const Vec2 at = move_->position(pointer_on_screen());
    glfwSetWindowPos(window_, static_cast<int>(std::lround(at.x)), static_cast<int>(std::lround(at.y)));
  }
  if (resize_) {
    // The offset counts from the start of the drag, not from the last frame, so rounding errors do
    // not add up.
    const Rect r =
        resized_window(resize_->start, resize_->edges, pointer_on_screen() - resize_->pointer_start, min_size_);
    glfwSetWindowPos(window_, static_cast<int>(std::lround(r.left)), static_cast<int>(std::lround(r.top)));
    glfwSetWindowSize(window_, static_cast<int>(std::lround(r.width())), static_cast<int>(std::lround(r.height())));
  }
  commands.state.maximised = glfwGetWindowAttrib(window_, GLFW_MAXIMIZED) == GLFW_TRUE;
  commands.state.focused = glfwGetWindowAttrib(window_, GLFW_FOCUSED) == GLFW_TRUE;
}

}  // namespace tolvane::ui
