#include "window.h"

#include <GLFW/glfw3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "backends/imgui_impl_glfw.h"
#include "imgui.h"
#include "imgui_internal.h"
#include "log_targets.h"
#include "platform/character_keys.h"
#include "platform/log.h"
#include "platform/window_libraries.h"
#include "window_native.h"

namespace tolvane::launcher {
namespace {

// OpenGL 3.3 core profile: Windows drivers of the last decade, Mesa's llvmpipe (which offers up to
// 4.5 core) and Wine's pass-through all create it, and a core context behaves alike on all of them.
constexpr int kGlMajor = 3;
constexpr int kGlMinor = 3;

void report_glfw_error(int code, const char* description) {
  std::fprintf(stderr, "GLFW error 0x%x: %s\n", static_cast<unsigned>(code), description);
}

Error no_adapter() { return make_error(kNoAdapterError); }

}  // namespace

void Window::start_window_system() {
  (void)platform::keep_window_libraries_loaded();
  (void)glfwInit();
}

Result<std::unique_ptr<Window>> Window::open(const WindowOptions& options) {
  glfwSetErrorCallback(report_glfw_error);
  // A window closed and opened again ends GLFW and starts it anew; one started ahead of the first
  // window is used as it is.
  (void)platform::keep_window_libraries_loaded();
  if (glfwInit() != GLFW_TRUE) return no_adapter();

  RendererSwitches switches;
  if (options.renderer) {
    switches = *options.renderer;
  } else {
    std::vector<std::string> warnings;
    switches = renderer_switches(platform::environment_variable, warnings);
    for (const std::string& warning : warnings) {
      platform::log(platform::LogLevel::Warn, log_targets::kProgram, warning);
    }
  }
  std::vector<platform::GraphicsAdapter> system;
  const bool wants_direct3d =
      switches.backends.empty() || std::find(switches.backends.begin(), switches.backends.end(),
                                             RendererBackend::Direct3D12) != switches.backends.end();
  if (wants_direct3d) system = platform::system_graphics_adapters(options.adapter_low_power.value_or(false));
  for (const RendererAttempt& attempt : renderer_attempts(switches, options.adapter_low_power, system)) {
    Result<std::unique_ptr<Window>> opened = open_with(options, attempt, switches);
    if (opened) return opened;
    if (attempt.backend == RendererBackend::Direct3D12) {
      platform::log(
          platform::LogLevel::Warn, log_targets::kProgram,
          "Direct3D 12 cannot draw on " + attempt.adapter.name + ": " + opened.error() + "; trying the next renderer");
    } else {
      std::fprintf(stderr, "%s\n", opened.error().c_str());
    }
  }
  glfwTerminate();
  return no_adapter();
}

Result<std::unique_ptr<Window>> Window::open_with(const WindowOptions& options, const RendererAttempt& attempt,
                                                  const RendererSwitches& switches) {
  const bool opengl = attempt.backend == RendererBackend::OpenGl;
  glfwDefaultWindowHints();
  if (opengl) {
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, kGlMajor);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, kGlMinor);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
  } else {
    // Direct3D presents to the window itself; it gets no GL context.
    glfwWindowHint(GLFW_CLIENT_API, GLFW_NO_API);
  }
  // A Direct3D 12 window stays hidden until its renderer has started: one that falls back to
  // OpenGL is never seen.
  glfwWindowHint(GLFW_VISIBLE, options.hidden || !opengl ? GLFW_FALSE : GLFW_TRUE);
  glfwWindowHint(GLFW_DECORATED, options.decorated ? GLFW_TRUE : GLFW_FALSE);
  // Desktops group the window and find its icon and launcher entry by this name; other systems
  // ignore these hints.
  glfwWindowHintString(GLFW_X11_CLASS_NAME, options.app_id.c_str());
  glfwWindowHintString(GLFW_X11_INSTANCE_NAME, options.app_id.c_str());

  // The sizes are points: the window opens at the scale of the monitor it most likely opens on,
  // and takes its own monitor's once it exists.
  float monitor_x = 1.0f;
  float monitor_y = 1.0f;
  if (GLFWmonitor* primary = glfwGetPrimaryMonitor(); primary != nullptr) {
    glfwGetMonitorContentScale(primary, &monitor_x, &monitor_y);
  }
  const ui::DisplayScale guess = ui::display_scale(monitor_x, 1.0f);
  const ui::Vec2 size{static_cast<float>(options.width), static_cast<float>(options.height)};
  const ui::Vec2 min_size{static_cast<float>(options.min_width), static_cast<float>(options.min_height)};
  GLFWwindow* window =
      glfwCreateWindow(ui::scaled_units(size.x, guess.units_per_point), ui::scaled_units(size.y, guess.units_per_point),
                       options.title.c_str(), nullptr, nullptr);
  if (window == nullptr) return make_error("the window could not be made");
  platform::keep_character_keys_out(native_window_handle(window));
  const ui::DisplayScale scale = scale_of(window);
  if (scale.units_per_point != guess.units_per_point) {
    glfwSetWindowSize(window, ui::scaled_units(size.x, scale.units_per_point),
                      ui::scaled_units(size.y, scale.units_per_point));
  }
  glfwSetWindowSizeLimits(window, ui::scaled_units(min_size.x, scale.units_per_point),
                          ui::scaled_units(min_size.y, scale.units_per_point), GLFW_DONT_CARE, GLFW_DONT_CARE);
  if (options.icon) {
    GLFWimage image{static_cast<int>(options.icon->width), static_cast<int>(options.icon->height),
                    const_cast<unsigned char*>(options.icon->rgba.data())};
    glfwSetWindowIcon(window, 1, &image);
  }

  IMGUI_CHECKVERSION();
  ImGuiContext* gui = ImGui::CreateContext();
  ImGui::SetCurrentContext(gui);
  // Window geometry and UI memory are the settings file's business, not a stray imgui.ini in
  // whatever folder the program was started from.
  ImGui::GetIO().IniFilename = nullptr;
  ImGui::StyleColorsDark();
  const bool platform_ready =
      opengl ? ImGui_ImplGlfw_InitForOpenGL(window, true) : ImGui_ImplGlfw_InitForOther(window, true);
  Result<std::unique_ptr<WindowRenderer>> renderer = make_error("the window's input could not start");
  if (platform_ready) {
    renderer = opengl ? open_opengl_renderer(window) : open_d3d12_renderer(window, attempt.adapter, switches);
  }
  if (!renderer) {
    // The renderer is gone (it cleaned up after itself) before the context and the window go.
    std::string reason = renderer.error();
    if (platform_ready) ImGui_ImplGlfw_Shutdown();
    ImGui::DestroyContext(gui);
    glfwDestroyWindow(window);
    return make_error(std::move(reason));
  }
  if (!opengl && !options.hidden) glfwShowWindow(window);
  auto opened = std::unique_ptr<Window>(new Window(window, gui, options.background));
  opened->renderer_ = std::move(*renderer);
  opened->scale_ = scale;
  opened->min_size_ = min_size;
  // In place of the back-end's own wheel, button, key and character callbacks: the program sees
  // the wheel first, and buttons, keys and characters reach the toolkit in the order they came,
  // one transition a frame.
  glfwSetWindowUserPointer(window, opened.get());
  glfwSetScrollCallback(window, &Window::on_scroll);
  glfwSetMouseButtonCallback(window, &Window::on_mouse_button);
  glfwSetKeyCallback(window, &Window::on_key);
  glfwSetCharCallback(window, &Window::on_char);
  // The monitor's scale changed, or the window moved to a monitor of another scale (on Windows the
  // per-monitor DPI messages, which GLFW turns into this).
  glfwSetWindowContentScaleCallback(window, &Window::on_content_scale);
  return opened;
}

ui::DisplayScale Window::scale_of(GLFWwindow* window) {
  float content_x = 1.0f;
  float content_y = 1.0f;
  glfwGetWindowContentScale(window, &content_x, &content_y);
  return ui::display_scale(content_x, framebuffer_scale(window));
}

float Window::framebuffer_scale(GLFWwindow* window) {
  int width = 0;
  int height = 0;
  int pixels = 0;
  int pixel_rows = 0;
  glfwGetWindowSize(window, &width, &height);
  glfwGetFramebufferSize(window, &pixels, &pixel_rows);
  return width > 0 && pixels > 0 ? static_cast<float>(pixels) / static_cast<float>(width) : 1.0f;
}

void Window::on_content_scale(GLFWwindow* window, float x, float) {
  auto* self = static_cast<Window*>(glfwGetWindowUserPointer(window));
  if (self == nullptr) return;
  // Taken at the start of the next frame, so that no frame mixes two scales.
  self->pending_content_scale_ = x;
}

void Window::apply_scale_change() {
  if (!pending_content_scale_) return;
  const ui::DisplayScale next =
      ui::display_scale(*std::exchange(pending_content_scale_, std::nullopt), framebuffer_scale(window_));
  if (next == scale_) return;
  if (next.units_per_point != scale_.units_per_point) {
    // The window keeps its size in points, and its smallest size too.
    const float ratio = next.units_per_point / scale_.units_per_point;
    glfwSetWindowSizeLimits(window_, ui::scaled_units(min_size_.x, next.units_per_point),
                            ui::scaled_units(min_size_.y, next.units_per_point), GLFW_DONT_CARE, GLFW_DONT_CARE);
    if (glfwGetWindowAttrib(window_, GLFW_MAXIMIZED) != GLFW_TRUE) {
      int width = 0;
      int height = 0;
      glfwGetWindowSize(window_, &width, &height);
      glfwSetWindowSize(window_, std::max(1, static_cast<int>(std::lround(width * ratio))),
                        std::max(1, static_cast<int>(std::lround(height * ratio))));
    }
  }
  scale_ = next;
}

Window::Window(GLFWwindow* window, ImGuiContext* gui, const std::array<float, 4>& background)
    : window_(window), gui_(gui), background_(background) {}

void Window::on_scroll(GLFWwindow* window, double dx, double dy) {
  auto* self = static_cast<Window*>(glfwGetWindowUserPointer(window));
  if (self == nullptr) return;
  // A mouse wheel has no phases in GLFW: every step is a move, in lines.
  self->input_.events.emplace_back(
      ui::WheelEvent{{static_cast<float>(dx), static_cast<float>(dy)}, ui::WheelUnit::Line, ui::WheelPhase::Move, 0});
}

void Window::on_mouse_button(GLFWwindow* window, int button, int action, int) {
  auto* self = static_cast<Window*>(glfwGetWindowUserPointer(window));
  if (self == nullptr || (action != GLFW_PRESS && action != GLFW_RELEASE)) return;
  // Where the click was made, not where the pointer is by the frame that takes it; in points.
  double x = 0;
  double y = 0;
  glfwGetCursorPos(window, &x, &y);
  const float units = self->scale_.units_per_point;
  self->buttons_and_keys_.push(ButtonEvent{button, action == GLFW_PRESS,
                                           ui::Vec2{static_cast<float>(x) / units, static_cast<float>(y) / units}});
}

void Window::on_key(GLFWwindow* window, int key, int scancode, int action, int mods) {
  auto* self = static_cast<Window*>(glfwGetWindowUserPointer(window));
  if (self == nullptr) return;
  self->buttons_and_keys_.push(KeyEvent{key, scancode, action, mods, action != GLFW_REPEAT});
}

void Window::on_char(GLFWwindow* window, unsigned int code_point) {
  auto* self = static_cast<Window*>(glfwGetWindowUserPointer(window));
  if (self == nullptr) return;
  self->buttons_and_keys_.push(CharEvent{code_point});
}

void Window::begin_input_frame() {
  ImGui_ImplGlfw_NewFrame();
  // The back-end measures the window and the pointer in screen units; the toolkit lays out in
  // points, drawn at the scale's pixels per point.
  ImGuiIO& io = ImGui::GetIO();
  int pixels_x = 0;
  int pixels_y = 0;
  glfwGetFramebufferSize(window_, &pixels_x, &pixels_y);
  const float ppp = scale_.pixels_per_point;
  io.DisplaySize = ImVec2(static_cast<float>(pixels_x) / ppp, static_cast<float>(pixels_y) / ppp);
  io.DisplayFramebufferScale = ImVec2(ppp, ppp);
  const float units = scale_.units_per_point;
  if (ImGui::IsMousePosValid(&io.MousePos)) io.MousePos = ImVec2(io.MousePos.x / units, io.MousePos.y / units);
  // The back-end reads the pointer and the buttons as they are now; the toolkit gets them as the
  // queue has them.
  std::optional<ui::Vec2> pointer;
  if (ImGui::IsMousePosValid(&io.MousePos)) pointer = ui::Vec2{io.MousePos.x, io.MousePos.y};
  // A text field has the keyboard: a burst of typing may go in one frame.
  const ImGuiContext& g = *ImGui::GetCurrentContext();
  const bool typing = g.ActiveId != 0 && g.InputTextState.ID == g.ActiveId;
  const InputBatch batch = buttons_and_keys_.take_frame(pointer, typing);
  for (const WindowInputEvent& event : batch.events) {
    if (const auto* key = std::get_if<KeyEvent>(&event)) {
      ImGui_ImplGlfw_KeyCallback(window_, key->key, key->scancode, key->action, key->mods);
    } else if (const auto* typed = std::get_if<CharEvent>(&event)) {
      io.AddInputCharacter(typed->code_point);
    }
  }
  const auto& down = buttons_and_keys_.buttons_down();
  for (int i = 0; i < WindowInputQueue::kButtons; ++i) io.MouseDown[i] = down[static_cast<std::size_t>(i)];
  if (batch.pointer) io.MousePos = ImVec2(batch.pointer->x, batch.pointer->y);
}

ui::RawInput Window::take_input() { return std::exchange(input_, {}); }

Window::~Window() {
  // The renderer goes first, inside the GUI context whose back-end it started; GLFW goes last.
  ImGui::SetCurrentContext(gui_);
  renderer_.reset();
  ImGui_ImplGlfw_Shutdown();
  ImGui::DestroyContext(gui_);
  glfwDestroyWindow(window_);
  glfwTerminate();
}

platform::GraphicsAdapter Window::adapter() const { return renderer_->adapter(); }

RendererBackend Window::backend() const { return renderer_->backend(); }

ui::TextureRenderer& Window::textures() { return renderer_->textures(); }

RgbaImage Window::read_back() { return renderer_->read_back(); }

bool Window::should_close() const { return glfwWindowShouldClose(window_) == GLFW_TRUE; }

void Window::wait_events(double timeout_seconds) {
  if (timeout_seconds > 0) {
    glfwWaitEventsTimeout(timeout_seconds);
  } else {
    glfwPollEvents();
  }
}

void Window::poll_events() { glfwPollEvents(); }

void Window::build_frame(const std::function<void()>& draw, const std::function<void()>& before_render) {
  ImGui::SetCurrentContext(gui_);
  // The Direct3D 12 renderer waits for the display in new_frame(): once for each frame presented.
  if (!std::exchange(renderer_frame_started_, false)) renderer_->new_frame();
  apply_scale_change();
  begin_input_frame();
  ImGui::NewFrame();
  draw();
  ImGui::Render();
  if (before_render) before_render();
}

void Window::lay_out(const std::function<void()>& draw, const std::function<void()>& before_render) {
  build_frame(draw, before_render);
  renderer_frame_started_ = true;
}

void Window::render(const std::function<void()>& draw, const std::function<void()>& before_render) {
  build_frame(draw, before_render);

  int width = 0;
  int height = 0;
  glfwGetFramebufferSize(window_, &width, &height);
  renderer_->render(ImGui::GetDrawData(), background_, width, height, scale_.pixels_per_point);
}

void Window::present() {
  if (!renderer_->present()) lost_ = true;
}

void Window::frame(const std::function<void()>& draw) {
  render(draw);
  present();
}

}  // namespace tolvane::launcher
