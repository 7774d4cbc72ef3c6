// The GLFW frame loop: a frame at once, then one whenever input arrives, another thread asks
// through the repaint target, or a requested repaint falls due.

#include "window_framework.h"

#include <GLFW/glfw3.h>

#include <algorithm>
#include <atomic>
#include <mutex>

#include "adapter_choice.h"
#include "log_targets.h"
#include "platform/log.h"
#include "window.h"

namespace tolvane::launcher {

namespace {

using Clock = std::chrono::steady_clock;

// After a frame that input caused, ImGui settles what the input changed in one more frame.
constexpr std::chrono::milliseconds kSettleFrame{50};

// The window's repaint target: posts an empty event that ends the loop's wait. It goes quiet
// before GLFW shuts down, since other threads may still hold it.
class GlfwRepaint final : public RepaintTarget {
 public:
  void request_repaint() override {
    std::lock_guard lock(mutex_);
    if (!alive_) return;
    pending_ = true;
    glfwPostEmptyEvent();
  }
  bool take_pending() {
    std::lock_guard lock(mutex_);
    return std::exchange(pending_, false);
  }
  void detach() {
    std::lock_guard lock(mutex_);
    alive_ = false;
  }

 private:
  std::mutex mutex_;
  bool alive_ = true;
  bool pending_ = false;
};

enum class Command { Show, Hide, Restore, Focus, Attention, Close, CancelClose };

class GlfwControl final : public WindowControl {
 public:
  explicit GlfwControl(GLFWwindow* window) : window_(window) {}

  void show() override { commands_.push_back(Command::Show); }
  void hide() override { commands_.push_back(Command::Hide); }
  void restore() override { commands_.push_back(Command::Restore); }
  void focus() override { commands_.push_back(Command::Focus); }
  void request_attention() override { commands_.push_back(Command::Attention); }
  void close() override { commands_.push_back(Command::Close); }
  void cancel_close() override { commands_.push_back(Command::CancelClose); }
  bool close_requested() const override { return close_requested_; }

  void request_repaint(std::chrono::milliseconds delay) override {
    const Clock::time_point at = Clock::now() + std::min(delay, std::chrono::milliseconds(24 * 3600 * 1000));
    if (!next_frame_ || at < *next_frame_) next_frame_ = at;
  }

  // Starts a frame: takes the window system's close request.
  void begin_frame() {
    close_requested_ = glfwWindowShouldClose(window_) == GLFW_TRUE;
    glfwSetWindowShouldClose(window_, GLFW_FALSE);
  }

  // Carries out the frame's commands; true when the window is to close.
  bool apply_commands() {
    bool closing = close_requested_;
    for (const Command command : std::exchange(commands_, {})) {
      switch (command) {
        case Command::Show:
          glfwShowWindow(window_);
          break;
        case Command::Hide:
          glfwHideWindow(window_);
          break;
        case Command::Restore:
          glfwRestoreWindow(window_);
          break;
        case Command::Focus:
          glfwFocusWindow(window_);
          break;
        case Command::Attention:
          glfwRequestWindowAttention(window_);
          break;
        case Command::Close:
          closing = true;
          break;
        case Command::CancelClose:
          if (close_requested_) closing = false;
          break;
      }
    }
    return closing;
  }

  // Waits for input, a wake-up or the next requested frame; true when input (or anything but a
  // wake-up or the timer) ended the wait.
  bool wait(GlfwRepaint& repaint) {
    const std::optional<Clock::time_point> due = std::exchange(next_frame_, std::nullopt);
    if (repaint.take_pending()) return false;
    if (due) {
      const double seconds = std::chrono::duration<double>(*due - Clock::now()).count();
      if (seconds <= 0) {
        glfwPollEvents();
        return false;
      }
      glfwWaitEventsTimeout(seconds);
      if (repaint.take_pending()) return false;
      return Clock::now() < *due;
    }
    glfwWaitEvents();
    return !repaint.take_pending();
  }

 private:
  GLFWwindow* window_;
  std::vector<Command> commands_;
  bool close_requested_ = false;
  std::optional<Clock::time_point> next_frame_;
};

class GlfwFramework final : public WindowFramework {
 public:
  Result<void> run(const WindowOptions& options, const AppCreator& create_app) override {
    Result<std::unique_ptr<Window>> opened = Window::open(options);
    if (!opened) return make_error(opened.error());
    std::unique_ptr<Window> window = std::move(*opened);
    if (options.adapter_low_power) {
      // Windows lists its adapters; elsewhere the window's own context stands for its adapter.
      std::vector<platform::GraphicsAdapter> adapters = platform::system_graphics_adapters();
      if (adapters.empty()) adapters.push_back(window->gl_adapter());
      Result<std::size_t> chosen = select_adapter(*options.adapter_low_power, adapters, true);
      if (!chosen) return make_error(chosen.error());
      platform::log(platform::LogLevel::Debug, kLogTarget, "graphics adapter: " + adapters[*chosen].name);
    }

    auto repaint = std::make_shared<GlfwRepaint>();
    WindowCreation creation{repaint, false};
    std::unique_ptr<WindowApplication> app = create_app(creation);
    GlfwControl control(window->handle());
    Clock::time_point next_save = Clock::now() + app->auto_save_interval();
    for (;;) {
      control.begin_frame();
      window->frame([&] {
        app->handle_viewport(control);
        app->frame_ui(control);
      });
      if (control.apply_commands()) break;
      if (Clock::now() >= next_save) {
        app->on_save();
        next_save = Clock::now() + app->auto_save_interval();
      }
      control.request_repaint(std::chrono::duration_cast<std::chrono::milliseconds>(next_save - Clock::now()));
      if (control.wait(*repaint)) control.request_repaint(kSettleFrame);
    }
    app->on_save();
    app.reset();
    repaint->detach();
    return {};
  }
};

}  // namespace

std::unique_ptr<WindowFramework> glfw_window_framework() { return std::make_unique<GlfwFramework>(); }

}  // namespace tolvane::launcher
