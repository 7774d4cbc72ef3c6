// The GLFW frame loop: a frame at once, then one whenever input arrives, another thread asks
// through the repaint target, or a requested repaint falls due. The auto-save wakes the loop on a
// deadline of its own and draws nothing.

#include "window_framework.h"

#include <GLFW/glfw3.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <functional>
#include <mutex>
#include <optional>
#include <utility>

#include "adapter_choice.h"
#include "imgui.h"
#include "log_targets.h"
#include "platform/accessibility.h"
#include "platform/environment.h"
#include "platform/frame_heap.h"
#include "platform/log.h"
#include "refused_pictures_file.h"
#include "save_schedule.h"
#include "ui/graphics/texture_renderer.h"
#include "ui/text/glyph_cache.h"
#include "ui/text/glyph_texture.h"
#include "ui/text/text_engine.h"
#include "ui/toolkit/accessible_tree.h"
#include "ui/toolkit/glfw_viewport.h"
#include "ui/toolkit/gui.h"
#include "ui/toolkit/picture_decoder.h"
#include "window.h"
#include "window_native.h"

namespace tolvane::launcher {

namespace {

// Set, the program prints "first frame <CPU seconds>" on its standard output once it has shown its
// first frame, and "first drawn frame <CPU seconds>" once it has shown the first that draws anything
// (the same frame or a later one), so that a benchmark can time its start from outside.
constexpr const char* kReportFirstFrameVariable = "TOLVANE_REPORT_FIRST_FRAME";

// After each swap: reports the first frame and the first that drew anything, once each, when asked.
class FirstFrameReport {
 public:
  FirstFrameReport() : wanted_(platform::environment_variable(kReportFirstFrameVariable).has_value()) {}
  void shown() {
    if (!wanted_) return;
    const double cpu_seconds = static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
    if (!first_shown_) std::printf("first frame %.6f\n", cpu_seconds);
    first_shown_ = true;
    const ImDrawData* drawn = ImGui::GetDrawData();
    if (drawn != nullptr && drawn->TotalVtxCount > 0) {
      std::printf("first drawn frame %.6f\n", cpu_seconds);
      wanted_ = false;
    }
    std::fflush(stdout);
  }

 private:
  bool wanted_;
  bool first_shown_ = false;
};

using Clock = std::chrono::steady_clock;

// While the window follows the pointer in a move or resize, a frame per display refresh.
constexpr std::chrono::milliseconds kFollowFrame{16};
// How long the loop rests before it hands its frame to a bridge no screen reader has asked yet.
constexpr std::chrono::milliseconds kRestBeforeTree{250};

// How long the first frame waits for the pictures its layout asked for (the child process that
// decodes them starts with the first), and how many times that frame is laid out at most.
constexpr std::chrono::milliseconds kFirstPicturesWait{250};
constexpr int kFirstFrameLayouts = 3;

// ImGui 1.86 scrolls a window by five lines of its font per wheel step.
constexpr float kWheelLines = 5.0f;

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

// A screen reader's request, through the toolkit's own path for a click, a focus move or typing.
void apply_request(ui::Gui& gui, platform::AccessibleRequest& request) {
  switch (request.action) {
    case platform::AccessibleAction::Activate:
      gui.request_activation(request.node);
      break;
    case platform::AccessibleAction::Focus:
      gui.request_focus(request.node);
      break;
    case platform::AccessibleAction::SetValue:
      gui.request_text(request.node, std::move(request.text));
      break;
    case platform::AccessibleAction::ScrollIntoView:
      // Found in the frame the reader saw, which the log still holds.
      if (const ui::WidgetRecord* record = ui::accessible_record(gui.widget_log(), request.node)) {
        if (record->area != 0) gui.request_scroll_into_view(record->area, record->rect);
      }
      break;
  }
}

// The frame just drawn as assistive technologies see it.
platform::AccessibleTree accessible_frame(GLFWwindow* window, const ui::Gui& gui, const std::string& title) {
  ui::AccessibleWindow shown;
  shown.name = title;
  shown.rect = gui.screen_rect();
  glfwGetWindowPos(window, &shown.origin_x, &shown.origin_y);
  shown.focused = glfwGetWindowAttrib(window, GLFW_FOCUSED) == GLFW_TRUE;
  return ui::accessible_tree(gui.widget_log(), shown);
}

class GlfwControl final : public WindowControl {
 public:
  GlfwControl(Window& window, ui::Gui& gui) : owner_(window), window_(window.handle()), gui_(gui) {}

  ui::Gui* gui() override { return &gui_; }
  RgbaImage frame_pixels() override { return owner_.read_back(); }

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

  // Waits for input, a wake-up, the next requested frame, `save_at` or `rest_at`, whichever comes
  // first; with none of them due (time_point::max() for no save and no rest), for as long as
  // nothing happens. What an input leaves unsettled, the toolkit asks for through its repaint
  // deadline. Save and Rest: the wait ended on `save_at` or `rest_at` alone, and the requested
  // frame is still to come.
  enum class Wake { Frame, Save, Rest };
  Wake wait(GlfwRepaint& repaint, Clock::time_point save_at, Clock::time_point rest_at) {
    if (repaint.take_pending()) {
      glfwPollEvents();
      next_frame_.reset();
      return Wake::Frame;
    }
    Wake timer = Wake::Frame;
    Clock::time_point due = next_frame_.value_or(Clock::time_point::max());
    if (save_at < due) {
      timer = Wake::Save;
      due = save_at;
    }
    if (rest_at < due) {
      timer = Wake::Rest;
      due = rest_at;
    }
    const double seconds =
        due == Clock::time_point::max() ? 0.0 : std::chrono::duration<double>(due - Clock::now()).count();
    if (due == Clock::time_point::max()) {
      glfwWaitEvents();
    } else if (seconds <= 0) {
      glfwPollEvents();
    } else {
      glfwWaitEventsTimeout(seconds);
    }
    // Anything that ends the wait before the save or the rest falls due (input, a window event, a
    // wake-up) gets its frame.
    const bool woken = repaint.take_pending();
    if (timer != Wake::Frame && !woken && Clock::now() >= due) return timer;
    next_frame_.reset();
    return Wake::Frame;
  }

  // No frame is asked for: the loop waits for input alone.
  bool resting() const { return !next_frame_; }

 private:
  Window& owner_;
  GLFWwindow* window_;
  ui::Gui& gui_;
  std::vector<Command> commands_;
  bool close_requested_ = false;
  std::optional<Clock::time_point> next_frame_;
};

// Pictures from outside are decoded by the program's decoder child where it has one.
void set_picture_decoder(ui::ImageCache& images, const WindowOptions& options,
                         const std::shared_ptr<GlfwRepaint>& repaint) {
  std::unique_ptr<ui::RefusedPictures> refused;
  if (options.refused_pictures) refused = refused_pictures_file(*options.refused_pictures, TOLVANE_VERSION);
  const auto wake = [repaint] { repaint->request_repaint(); };
  images.set_decoder(options.picture_decoder ? ui::child_process_picture_decoder(*options.picture_decoder)
                                             : ui::in_process_picture_decoder(),
                     wake, std::move(refused));
}

// The window's first frame is laid out before it is drawn, so that the frame shown first is the
// window as it stands: Dear ImGui sizes a panel and its scroll bar from what it measured a frame
// earlier, the text needs the glyph texture that a layout makes, and the app icons come from the
// picture worker. Without this the first frame shown only measures, with its text as boxes, and is
// drawn over a moment later.
void lay_out_first_frame(Window& window, ui::Gui& gui, const std::function<void()>& draw,
                         const std::function<void()>& sync_glyphs) {
  const Clock::time_point waited_until = Clock::now() + kFirstPicturesWait;
  for (int pass = 0; pass < kFirstFrameLayouts; ++pass) {
    window.lay_out(draw, sync_glyphs);
    // The pictures that layout asked for, if the worker has them in a moment; the ones it has not
    // show their placeholders and come as any picture does.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(waited_until - Clock::now());
    const bool pictures_came = gui.images().settle_for(std::max(left, std::chrono::milliseconds(0))) > 0;
    const std::optional<double> deadline = gui.repaint().deadline();
    if (!pictures_came && (!deadline || *deadline > gui.now())) break;
  }
}

class GlfwFramework final : public WindowFramework {
 public:
  Result<void> run(const WindowOptions& options, const AppCreator& create_app) override {
    // The driver's per-frame buffers stay in the heap instead of being faulted in every frame.
    platform::keep_frame_memory();
    WindowOptions current = options;
    for (int losses = 0;; ++losses) {
      Result<bool> ran = run_window(current, create_app);
      if (!ran) return make_error(ran.error());
      if (!*ran) return {};
      // The device was lost: the window is made again, hidden as it was not, on Direct3D 12 once
      // more and then on OpenGL.
      if (losses >= 1) current.renderer = RendererSwitches{{RendererBackend::OpenGl}};
      platform::log(platform::LogLevel::Warn, log_targets::kProgram,
                    losses >= 1 ? "the window is made again on OpenGL" : "the window is made again");
    }
  }

 private:
  // Runs one window until it closes (false) or its renderer's device is lost (true).
  Result<bool> run_window(const WindowOptions& options, const AppCreator& create_app) {
    Result<std::unique_ptr<Window>> opened = Window::open(options);
    if (!opened) return make_error(opened.error());
    std::unique_ptr<Window> window = std::move(*opened);
    platform::log(platform::LogLevel::Info, log_targets::kProgram, adapter_log_line(window->adapter()));

    // The toolkit of this window; it goes before the window and its renderer.
    ui::TextEngine engine;
    ui::GlyphTexture texture(window->textures());
    ui::Gui gui(engine);
    auto repaint = std::make_shared<GlfwRepaint>();
    gui.images().set_uploader(ui::renderer_texture_uploader(window->textures()));
    set_picture_decoder(gui.images(), options, repaint);
    ui::GlfwViewport viewport(window->handle(),
                              {static_cast<float>(options.min_width), static_cast<float>(options.min_height)});

    WindowCreation creation{repaint, false, &gui, window->handle()};
    std::unique_ptr<WindowApplication> app = create_app(creation);
    GlfwControl control(*window, gui);
    // Screen readers: the bridge wakes the loop when one arrives or asks for something; until one
    // does, the frame builds no tree.
    std::unique_ptr<platform::AccessibilityBridge> accessibility = platform::open_accessibility_bridge(
        native_window_handle(window->handle()), options.title, [repaint] { repaint->request_repaint(); });
    SaveSchedule saves;
    saves.after_frame(Clock::now(), app->unsaved(), app->auto_save_interval());
    const auto save = [&] {
      app->on_save();
      saves.after_save(Clock::now(), app->unsaved(), app->auto_save_interval());
    };
    FirstFrameReport first_frame;
    bool first_frame_laid_out = false;
    for (;;) {
      control.begin_frame();
      ui::RawInput input = window->take_input();
      ImGuiIO& io = ImGui::GetIO();
      const ui::WheelScale scale{kWheelLines * ImGui::GetFontSize(), io.DisplaySize.y};
      app->raw_input_hook(input, scale);
      const ui::Vec2 wheel = ui::wheel_points(input, scale);
      if (scale.line_points > 0.0f) {
        io.MouseWheel += wheel.y / scale.line_points;
        io.MouseWheelH += wheel.x / scale.line_points;
      }
      window->set_background(app->clear_colour(gui.dark()));
      // What a screen reader asked for lands in this frame, as a click or a key would.
      for (platform::AccessibleRequest& request : accessibility->take_requests()) apply_request(gui, request);
      gui.set_assistive_reader(accessibility->active());
      const auto draw = [&] {
        // The scale the window took at this frame's start, which the toolkit draws at.
        gui.set_display_scale(window->scale().pixels_per_point);
        gui.begin_frame(run_seconds());
        app->handle_viewport(control);
        app->frame_ui(control);
        gui.end_frame();
      };
      const auto sync_glyphs = [&] {
        texture.sync(engine.glyphs().atlas());
        gui.set_glyph_texture(texture.id());
      };
      if (!std::exchange(first_frame_laid_out, true)) lay_out_first_frame(*window, gui, draw, sync_glyphs);
      window->render(draw, sync_glyphs);
      app->frame_rendered();
      if (accessibility->active()) accessibility->publish(accessible_frame(window->handle(), gui, options.title));
      window->present();
      if (window->lost()) break;
      first_frame.shown();
      const float units = window->scale().units_per_point;
      viewport.set_min_size({static_cast<float>(ui::scaled_units(static_cast<float>(options.min_width), units)),
                             static_cast<float>(ui::scaled_units(static_cast<float>(options.min_height), units))});
      viewport.update(gui.viewport());
      if (control.apply_commands()) break;
      // A window that draws continuously saves between its frames.
      saves.after_frame(Clock::now(), app->unsaved(), app->auto_save_interval());
      if (saves.due_by(Clock::now())) save();
      if (viewport.moving() || viewport.resizing()) control.request_repaint(kFollowFrame);
      if (const std::optional<double> deadline = gui.repaint().deadline()) {
        const double seconds = std::max(0.0, *deadline - run_seconds());
        control.request_repaint(std::chrono::milliseconds(static_cast<std::int64_t>(std::ceil(seconds * 1000.0))));
      }
      // Button and key transitions beyond one a frame wait in the window's queue.
      if (window->input_pending()) control.request_repaint(std::chrono::milliseconds(0));
      // A window that comes to rest hands its frame to the bridge even before a screen reader has
      // come, so that the first question after a quiet spell finds the window as it stands rather
      // than an empty one while the frame that question wakes is still to come. It waits a moment
      // first, so that typing or a pointer moving builds no tree between its frames.
      Clock::time_point rest_at = Clock::time_point::max();
      if (control.resting() && !accessibility->active()) rest_at = Clock::now() + kRestBeforeTree;
      // An idle window saves on the save's own deadline and draws nothing for it.
      for (;;) {
        const GlfwControl::Wake wake = control.wait(*repaint, saves.due().value_or(Clock::time_point::max()), rest_at);
        if (wake == GlfwControl::Wake::Frame) break;
        if (wake == GlfwControl::Wake::Save) save();
        if (wake == GlfwControl::Wake::Rest) {
          rest_at = Clock::time_point::max();
          if (!accessibility->active()) accessibility->publish(accessible_frame(window->handle(), gui, options.title));
        }
        if (window->input_pending()) break;
      }
    }
    app->on_save();
    accessibility.reset();
    app.reset();
    repaint->detach();
    return window->lost();
  }
};

}  // namespace

std::unique_ptr<WindowFramework> glfw_window_framework() { return std::make_unique<GlfwFramework>(); }

void start_glfw_window_system() { Window::start_window_system(); }

double run_seconds() {
  static const Clock::time_point start = Clock::now();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace tolvane::launcher
