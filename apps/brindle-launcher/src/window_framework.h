#pragma once
// The window framework: it opens one window with its GPU renderer, hands it to an application
// object made by a creator, and runs the frame loop until the window closes.

#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/result.h"
#include "ui/app/raw_input.h"
#include "wake.h"
#include "window_options.h"
#include "window_renderer.h"

struct GLFWwindow;

namespace tolvane::ui {
class Gui;
}

namespace tolvane::launcher {

// The commands an application sends its window during a frame; they are carried out in order
// once the frame is drawn.
class WindowControl : public RepaintScheduler {
 public:
  virtual void show() = 0;
  virtual void hide() = 0;
  virtual void restore() = 0;
  virtual void focus() = 0;
  virtual void request_attention() = 0;
  virtual void close() = 0;
  // Keeps the window open although the window system asked to close it in this frame.
  virtual void cancel_close() = 0;
  // The window system asked to close the window since the last frame.
  virtual bool close_requested() const = 0;
  // The toolkit the frame draws through; none where the window draws without one.
  virtual ui::Gui* gui() { return nullptr; }
  // The frame last rendered, before it is shown (called from frame_rendered), as RGBA rows from the
  // top; empty where the window has no pixels to read. For tests' screenshots.
  virtual RgbaImage frame_pixels() { return {}; }
};

// The application of one window.
class WindowApplication {
 public:
  virtual ~WindowApplication() = default;
  // The per-frame logic, before the drawing.
  virtual void handle_viewport(WindowControl& window) = 0;
  // Draws the frame.
  virtual void frame_ui(WindowControl& window) = 0;
  // Called auto_save_interval() after something waits to be saved (unsaved()), and once more as
  // the window closes.
  virtual void on_save() {}
  virtual std::chrono::seconds auto_save_interval() const { return std::chrono::seconds(30); }
  // Whether a save would write anything now; the window wakes for a save only then.
  virtual bool unsaved() const { return true; }
  // The colour behind the GUI, RGBA 0..1, for the dark or the light visuals.
  virtual std::array<float, 4> clear_colour(bool dark) const {
    return dark ? std::array<float, 4>{0.086f, 0.094f, 0.110f, 1.0f}
                : std::array<float, 4>{0.949f, 0.945f, 0.933f, 1.0f};
  }
  // The frame is in the back buffer and about to be shown.
  virtual void frame_rendered() {}
  // May rewrite the coming frame's input before the toolkit sees it.
  virtual void raw_input_hook(ui::RawInput&, const ui::WheelScale&) {}
};

// What a new window offers its application.
struct WindowCreation {
  std::shared_ptr<RepaintTarget> context;  // wakes this window from any thread
  bool wayland = false;                    // the window system cannot hide windows
  ui::Gui* gui = nullptr;                  // the window's toolkit, for as long as the window lives
  GLFWwindow* window = nullptr;            // the GLFW window, for tests and tools that drive it
};

using AppCreator = std::function<std::unique_ptr<WindowApplication>(WindowCreation& creation)>;

class WindowFramework {
 public:
  virtual ~WindowFramework() = default;
  // Opens the window, makes its application and runs until the window has closed. The error is
  // the reason the window or its renderer could not be made.
  virtual Result<void> run(const WindowOptions& options, const AppCreator& create_app) = 0;
};

// The GLFW window drawn by Direct3D 12 or OpenGL 3.3 (window_renderer.h), Dear ImGui and the
// program's toolkit on it. A window whose Direct3D 12 device is lost is made again with a new
// application from the creator: on Direct3D 12 once more, and on OpenGL after a second loss.
std::unique_ptr<WindowFramework> glfw_window_framework();
// Starts that framework's window system ahead of its first window (see Window::start_window_system).
void start_glfw_window_system();

// Seconds on the steady clock since the first call: the toolkit's input time, shared by the
// logic step and the drawing.
double run_seconds();

}  // namespace tolvane::launcher
