#pragma once
// The program's window: a GLFW window drawn by Direct3D 12 or an OpenGL 3.3 core context, Dear
// ImGui on top. It knows nothing of what is drawn; callers hand each frame a drawing function.

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "adapter_choice.h"
#include "base/result.h"
#include "platform/graphics_adapters.h"
#include "ui/app/raw_input.h"
#include "ui/toolkit/display_scale.h"
#include "window_input.h"
#include "window_options.h"
#include "window_renderer.h"

struct GLFWwindow;
struct ImGuiContext;

namespace tolvane::launcher {

// One open window. GLFW is process-wide, so only one Window may exist at a time; the thread that
// opens it is the only one that may use it.
class Window {
 public:
  // Opens the window on the first renderer of renderer_attempts that starts: Direct3D 12 on the
  // chosen adapter, else OpenGL; why a Direct3D 12 attempt failed is logged. When none starts, the
  // GLFW reason goes to standard error and the error is kNoAdapterError.
  static Result<std::unique_ptr<Window>> open(const WindowOptions& options);
  // Starts GLFW (the display connection and the input method) ahead of the first open, quietly:
  // open starts it again when this failed, and reports the reason then.
  static void start_window_system();

  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // True once the user asked to close the window.
  bool should_close() const;

  // Sleeps until an input or window event arrives or the timeout passes, then handles the events.
  void wait_events(double timeout_seconds);

  // Handles pending events without waiting.
  void poll_events();

  // Runs one GUI frame: clears to the background, calls `draw` inside the ImGui frame, then
  // `before_render` once the frame's draw lists are final, and renders it into the back buffer.
  // Nothing is shown until present().
  void render(const std::function<void()>& draw, const std::function<void()>& before_render = {});

  // Runs one GUI frame as render() does but draws nothing: Dear ImGui sizes a panel from the
  // content it measured a frame earlier, so a frame laid out once before the window's first
  // render() shows everything in place. The render() that follows belongs to the same display
  // frame (the renderer's frame is not started again).
  void lay_out(const std::function<void()>& draw, const std::function<void()>& before_render = {});

  void set_background(const std::array<float, 4>& background) { background_ = background; }

  // The wheel events since the last call, in order. The toolkit gets the wheel only through the
  // caller, which may rewrite them first.
  ui::RawInput take_input();

  // Wheel, button or key events wait for a later frame (each frame takes one transition of each
  // button and key).
  bool input_pending() const { return buttons_and_keys_.pending() || !input_.events.empty(); }

  // Shows the rendered frame.
  void present();

  // The renderer's device was lost (the Direct3D 12 device removed or reset): nothing more is
  // drawn, and the window is to be made again.
  bool lost() const { return lost_; }

  // render() then present().
  void frame(const std::function<void()>& draw);

  // The GLFW window, for the framework that manages it (visibility, focus, close requests).
  GLFWwindow* handle() const { return window_; }

  // The adapter that draws the window, and its back-end: for OpenGL its context's record.
  platform::GraphicsAdapter adapter() const;
  RendererBackend backend() const;

  // The textures of the window's renderer, for the glyph texture and the pictures; they live as
  // long as the window.
  ui::TextureRenderer& textures();

  // The frame rendered and not yet shown, as RGBA rows from the top.
  RgbaImage read_back();

  // The display scale of the frames drawn now. A change of the window's content scale takes effect
  // at the start of the next frame: the window is resized to keep its size in points and the whole
  // frame is drawn at the new scale.
  const ui::DisplayScale& scale() const { return scale_; }

 private:
  Window(GLFWwindow* window, ImGuiContext* gui, const std::array<float, 4>& background);
  static Result<std::unique_ptr<Window>> open_with(const WindowOptions& options, const RendererAttempt& attempt,
                                                   const RendererSwitches& switches);

  static void on_scroll(GLFWwindow* window, double dx, double dy);
  static void on_mouse_button(GLFWwindow* window, int button, int action, int mods);
  static void on_key(GLFWwindow* window, int key, int scancode, int action, int mods);
  static void on_content_scale(GLFWwindow* window, float x, float y);
  static ui::DisplayScale scale_of(GLFWwindow* window);
  // Framebuffer pixels per screen unit; 1 while the window has no size.
  static float framebuffer_scale(GLFWwindow* window);
  // Takes a content scale reported since the last frame.
  void apply_scale_change();
  static void on_char(GLFWwindow* window, unsigned int code_point);
  // Hands the toolkit the next frame's button and key transitions, around the back-end's frame.
  void begin_input_frame();
  // The GUI frame of render() and lay_out(), up to its final draw lists.
  void build_frame(const std::function<void()>& draw, const std::function<void()>& before_render);

  GLFWwindow* window_;
  ImGuiContext* gui_;
  std::array<float, 4> background_;
  ui::RawInput input_;
  WindowInputQueue buttons_and_keys_;
  ui::DisplayScale scale_;
  ui::Vec2 min_size_;  // points
  std::optional<float> pending_content_scale_;
  std::unique_ptr<WindowRenderer> renderer_;
  bool lost_ = false;
  // lay_out() started the renderer's frame that the next render() draws.
  bool renderer_frame_started_ = false;
};

}  // namespace tolvane::launcher
