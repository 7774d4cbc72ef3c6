// The launcher's real window on a display of its own, driven through a scripted backend: start, a
// refresh, a details drawer, a dialog opened and closed, a resize, a maximise and a close, with a
// screenshot of each step; and an idle window that draws no frames beyond what is scheduled.

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb_image_write.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "launcher_ui.h"
#include "model/brand_profile.h"
#include "testsupport/profile_state.h"
#include "testsupport/recording_backend.h"
#include "testsupport/wine.h"
#include "ui/app/launcher_app.h"
#include "ui/i18n/translation_catalog.h"
#include "ui/text/text_engine.h"
#include "ui/toolkit/gui.h"
#include "ui/widgets/palette.h"
#include "window.h"
#include "window_app.h"
#include "window_framework.h"

namespace tolvane::launcher {
namespace {

std::filesystem::path screenshot_dir() {
  if (const char* dir = std::getenv("TOLVANE_SCREENSHOT_DIR"); dir != nullptr && *dir != '\0') return dir;
  return TOLVANE_DEFAULT_SCREENSHOT_DIR;
}

struct Shot {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // top row first
  std::array<int, 3> at(int x, int y) const {
    const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2]};
  }
};

// The window of the running test, as its creator got it.
GLFWwindow* g_window = nullptr;

// The frame about to be shown, read from the window's back buffer.
Shot read_back(WindowControl& window) {
  RgbaImage image = window.frame_pixels();
  return Shot{static_cast<int>(image.width), static_cast<int>(image.height), std::move(image.rgba)};
}

void save(const Shot& shot, const std::string& name) {
  std::filesystem::create_directories(screenshot_dir());
  const std::filesystem::path file = screenshot_dir() / (name + ".png");
  EXPECT_NE(stbi_write_png(file.string().c_str(), shot.width, shot.height, 4, shot.rgba.data(), shot.width * 4), 0)
      << file;
}

std::array<int, 3> rgb(ui::Colour colour) { return {ui::red(colour), ui::green(colour), ui::blue(colour)}; }

void expect_near(const std::array<int, 3>& got, const std::array<int, 3>& want, const std::string& what) {
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(got[c], want[c], 3) << what << " channel " << c;
}

// One step of a session: what it does, then, once `settle` has passed, what it checks of the
// frame then on screen (saved as a screenshot under its name).
struct Step {
  std::string name;
  std::function<void(ui::LauncherApp& app, WindowControl& window, testsupport::RecordingBackend& backend)> act;
  std::function<void(const Shot& shot, ui::LauncherApp& app)> check;
  double settle = 0.5;
};

// The real window application, with a script that runs between its frames.
class ScriptedWindow final : public WindowApplication {
 public:
  ScriptedWindow(std::unique_ptr<WindowApplication> inner, LauncherUi& ui, testsupport::RecordingBackend& backend,
                 std::vector<Step> steps, std::string prefix)
      : inner_(std::move(inner)), ui_(ui), backend_(backend), steps_(std::move(steps)), prefix_(std::move(prefix)) {}

  void handle_viewport(WindowControl& window) override {
    window_ = &window;
    if (act_) {
      act_(ui_.app(), window, backend_);
      act_ = nullptr;
    }
    // The frame drawn once a step has settled is the one its check sees.
    capture_ = next_ <= steps_.size() && run_seconds() >= due_;
    inner_->handle_viewport(window);
    // Frames keep coming while the script runs; the last step's close ends the run.
    window.request_repaint(std::chrono::milliseconds(16));
  }
  void frame_rendered() override {
    if (!capture_) return;
    if (next_ > 0) {
      const Step& done = steps_[next_ - 1];
      const Shot shot = read_back(*window_);
      save(shot, prefix_ + done.name);
      if (done.check) done.check(shot, ui_.app());
    }
    if (next_ < steps_.size()) {
      act_ = steps_[next_].act;
      due_ = run_seconds() + steps_[next_].settle;
    }
    ++next_;
  }
  void frame_ui(WindowControl& window) override { inner_->frame_ui(window); }
  void on_save() override { inner_->on_save(); }
  std::array<float, 4> clear_colour(bool dark) const override { return inner_->clear_colour(dark); }
  void raw_input_hook(ui::RawInput& input, const ui::WheelScale& scale) override {
    inner_->raw_input_hook(input, scale);
  }

  std::size_t steps_done() const { return next_; }

 private:
  std::unique_ptr<WindowApplication> inner_;
  LauncherUi& ui_;
  testsupport::RecordingBackend& backend_;
  std::vector<Step> steps_;
  std::string prefix_;
  std::size_t next_ = 0;
  double due_ = 0.0;
  bool capture_ = false;
  WindowControl* window_ = nullptr;
  std::function<void(ui::LauncherApp&, WindowControl&, testsupport::RecordingBackend&)> act_;
};

class LauncherWindow : public ::testing::Test {
 protected:
  LauncherWindow() {
    testsupport::reset_profile_state();
    EXPECT_TRUE(model::set_base_profile(model::builtin_profile()));
  }
  ~LauncherWindow() override {
    testsupport::reset_profile_state();
    ui::set_language(ui::kLanguages[0]);
  }

  // The launcher on a recording backend, with the settings changed by `configure`.
  void make_host(const std::function<void(ui::Settings&)>& configure = {}) {
    auto recording = std::make_unique<testsupport::RecordingBackend>();
    backend = recording.get();
    ui::Settings settings = ui::default_settings();
    if (configure) configure(settings);
    ui::LauncherSetup setup;
    setup.environment = [](std::string_view) { return std::optional<std::string>(); };
    setup.system_language = []() -> const ui::LanguageCatalog& { return ui::kLanguages[0]; };
    auto launcher =
        std::make_unique<LauncherUi>(ui::new_launcher_app(std::move(recording), settings, setup), host.hooks);
    ui = launcher.get();
    host.app = std::move(launcher);
    host.context = std::make_shared<RunContext>();
    host.hooks = PlatformHooks(LoginItem{}, [] { return false; });
    auto [sender, receiver] = make_wake_channel();
    slot = std::make_shared<ContextSlot>(std::move(sender));
    wake = std::move(receiver);
  }

  // Runs the real window with the script; true once every step ran and the window closed.
  bool run(std::vector<Step> steps, const std::string& prefix,
           std::optional<RendererSwitches> renderer = std::nullopt) {
    ScriptedWindow* scripted = nullptr;
    auto framework = glfw_window_framework();
    WindowOptions options;
    options.adapter_low_power = std::nullopt;
    options.renderer = std::move(renderer);
    Result<void> ran = framework->run(options, [&](WindowCreation& creation) -> std::unique_ptr<WindowApplication> {
      g_window = creation.window;
      auto made = std::make_unique<ScriptedWindow>(create_app(host, slot, false, creation, {}), *ui, *backend,
                                                   std::move(steps), prefix);
      scripted = made.get();
      return made;
    });
    EXPECT_TRUE(ran) << (ran ? "" : ran.error());
    return ran && scripted != nullptr;
  }

  UiHost host;
  LauncherUi* ui = nullptr;
  testsupport::RecordingBackend* backend = nullptr;
  std::shared_ptr<ContextSlot> slot;
  WakeReceiver wake;
};

const ui::Palette& dark = ui::kDarkPalette;

TEST_F(LauncherWindow, AScriptedSessionRunsThroughEveryStep) {
  make_host([](ui::Settings& settings) { settings.theme = ui::ThemeChoice::Dark; });
  std::vector<std::string> done;
  std::vector<Step> steps = {
      {"launcher-start",
       {},
       [&](const Shot& shot, ui::LauncherApp&) {
         done.push_back("start");
         EXPECT_EQ(shot.width, 1120);
         EXPECT_EQ(shot.height, 760);
         expect_near(shot.at(560, 400), rgb(dark.background), "the library's background");
       }},
      {"launcher-refresh",
       [](ui::LauncherApp&, WindowControl&, testsupport::RecordingBackend& b) {
         b.push(native::BackendEvent{native::event::RefreshStarted{}});
         b.push(native::BackendEvent{native::event::RefreshFinished{std::nullopt, b.unix_now(), 0}});
       },
       [&](const Shot&, ui::LauncherApp& app) {
         done.push_back("refresh");
         EXPECT_FALSE(app.refresh_running);
         EXPECT_EQ(app.worst_status, 0);
       }},
      {"launcher-details",
       [](ui::LauncherApp& app, WindowControl&, testsupport::RecordingBackend&) { app.details_app = "photo"; },
       [&](const Shot& shot, ui::LauncherApp& app) {
         done.push_back("details");
         EXPECT_EQ(app.drawer_app, "photo");
         // The scrim darkens the library; the drawer (560 pt wide) is filled with the background.
         const auto scrim = shot.at(200, 400);
         EXPECT_LT(scrim[0] + scrim[1] + scrim[2], 18 + 19 + 22) << "the scrim darkens what lies beneath";
         expect_near(shot.at(1120 - 300, 700), rgb(dark.background), "the drawer");
       }},
      {"launcher-dialog",
       [](ui::LauncherApp& app, WindowControl&, testsupport::RecordingBackend&) {
         app.details_app.reset();
         app.dialog = ui::dialog::About{};
       },
       [&](const Shot&, ui::LauncherApp& app) {
         done.push_back("dialog");
         EXPECT_FALSE(app.drawer_app) << "the drawer slid out";
       }},
      {"launcher-dialog-closed",
       [](ui::LauncherApp& app, WindowControl&, testsupport::RecordingBackend&) { app.dialog.reset(); },
       [&](const Shot&, ui::LauncherApp& app) {
         done.push_back("dialog closed");
         EXPECT_FALSE(app.dialog);
       }},
      {"launcher-resized",
       [](ui::LauncherApp&, WindowControl&, testsupport::RecordingBackend&) { glfwSetWindowSize(g_window, 900, 600); },
       [&](const Shot& shot, ui::LauncherApp&) {
         done.push_back("resized");
         EXPECT_EQ(shot.width, 900);
         EXPECT_EQ(shot.height, 600);
         expect_near(shot.at(450, 300), rgb(dark.background), "the library after the resize");
       }},
      {"launcher-maximised",
       [](ui::LauncherApp&, WindowControl& window, testsupport::RecordingBackend&) {
         // The pointer starts at the screen's centre, which is the maximised window's centre: it
         // goes to the title so that no card is hovered where the check looks.
         glfwSetCursorPos(g_window, 10.0, 10.0);
         window.gui()->viewport().send({ui::ViewportCommand::Kind::Maximise});
       },
       [&](const Shot& shot, ui::LauncherApp&) {
         done.push_back("maximised");
         // Without a window manager the window may keep its size; what it shows stays whole.
         // Checked in the central panel's right margin, where no card lies that the pointer could tint.
         expect_near(shot.at(shot.width - 10, shot.height / 2), rgb(dark.background), "the maximised library");
       }},
      {"launcher-closing",
       [](ui::LauncherApp&, WindowControl& window, testsupport::RecordingBackend&) {
         window.gui()->viewport().send({ui::ViewportCommand::Kind::Close});
       },
       {}},
  };
  ASSERT_TRUE(run(std::move(steps), ""));
  EXPECT_EQ(done, (std::vector<std::string>{"start", "refresh", "details", "dialog", "dialog closed", "resized",
                                            "maximised"}));
  EXPECT_FALSE(host.tray_only) << "without a tray the close ends the program";
}

TEST_F(LauncherWindow, ArabicInTheLightThemeKeepsTheDrawerOnTheRight) {
  make_host([](ui::Settings& settings) {
    settings.theme = ui::ThemeChoice::Light;
    settings.language = "ar";
  });
  const ui::Palette& light = ui::kLightPalette;
  bool checked = false;
  std::vector<Step> steps = {
      {"launcher-start", {}, {}},
      {"launcher-details",
       [](ui::LauncherApp& app, WindowControl&, testsupport::RecordingBackend&) { app.details_app = "photo"; },
       [&](const Shot& shot, ui::LauncherApp&) {
         checked = true;
         EXPECT_EQ(ui::current_language().code, "ar");
         expect_near(shot.at(1120 - 300, 700), rgb(light.background), "the drawer on the right");
       }},
      {"launcher-closing",
       [](ui::LauncherApp&, WindowControl& window, testsupport::RecordingBackend&) {
         window.gui()->viewport().send({ui::ViewportCommand::Kind::Close});
       },
       {}},
  };
  ASSERT_TRUE(run(std::move(steps), "arabic-light-"));
  EXPECT_TRUE(checked);
}

// The window system reports a new content scale (the window moved to a monitor of another scale,
// or the system's scale changed): fed to the window's own callback, as GLFW calls it.
void report_content_scale(float scale) {
  GLFWwindow* window = g_window;
  const GLFWwindowcontentscalefun callback = glfwSetWindowContentScaleCallback(window, nullptr);
  glfwSetWindowContentScaleCallback(window, callback);
  ASSERT_NE(callback, nullptr) << "the window does not follow its content scale";
  callback(window, scale, scale);
}

// The share of the frame's pixels that are neither the background nor far from it: the smeared
// edges of lines and borders that fall between pixels.
double smeared_share(const Shot& shot, const std::array<int, 3>& background) {
  std::size_t smeared = 0;
  for (std::size_t i = 0; i + 3 < shot.rgba.size(); i += 4) {
    int distance = 0;
    for (int c = 0; c < 3; ++c) distance += std::abs(int{shot.rgba[i + c]} - background[static_cast<std::size_t>(c)]);
    smeared += distance > 2 && distance < 12 ? 1 : 0;
  }
  return static_cast<double>(smeared) / static_cast<double>(shot.rgba.size() / 4);
}

TEST_F(LauncherWindow, AChangeOfDisplayScaleResizesTheWindowAndDrawsAtTheNewScale) {
  make_host([](ui::Settings& settings) { settings.theme = ui::ThemeChoice::Dark; });
  ui::Gui* gui = nullptr;
  std::vector<std::string> done;
  const auto change_to = [&](float scale) {
    return [&gui, scale](ui::LauncherApp&, WindowControl& window, testsupport::RecordingBackend&) {
      gui = window.gui();
      report_content_scale(scale);
    };
  };
  std::vector<Step> steps = {
      {"scale-100",
       [&](ui::LauncherApp&, WindowControl& window, testsupport::RecordingBackend&) {
         gui = window.gui();
         // Wherever an earlier program left the pointer, it goes to the title: no card is hovered
         // where the checks look, at any scale.
         glfwSetCursorPos(g_window, 10.0, 10.0);
       },
       [&](const Shot& shot, ui::LauncherApp&) {
         done.push_back("100");
         EXPECT_EQ(shot.width, 1120);
         EXPECT_EQ(shot.height, 760);
         EXPECT_EQ(gui->text_engine().pixels_per_point(), 1.0f);
       }},
      {"scale-125", change_to(1.25f),
       [&](const Shot& shot, ui::LauncherApp&) {
         done.push_back("125");
         // The same 1120 x 760 points, drawn at 1.25 pixels each.
         EXPECT_EQ(shot.width, 1400);
         EXPECT_EQ(shot.height, 950);
         EXPECT_EQ(gui->text_engine().pixels_per_point(), 1.25f);
         EXPECT_EQ(gui->screen_rect(), (ui::Rect{0, 0, 1120, 760}));
         // The drawer's place scales with the window: the library's background there.
         expect_near(shot.at(1400 - 300, 500), rgb(dark.background), "the library at 125 %");
         // Hairlines and borders on whole pixels: next to nothing is a shade off the background.
         EXPECT_LT(smeared_share(shot, rgb(dark.background)), 0.01);
       }},
      {"scale-100-again", change_to(0.8f),
       [&](const Shot& shot, ui::LauncherApp&) {
         done.push_back("100 again");
         // Below 1 counts as 1: the window is back at its size in points.
         EXPECT_EQ(shot.width, 1120);
         EXPECT_EQ(shot.height, 760);
         EXPECT_EQ(gui->text_engine().pixels_per_point(), 1.0f);
       }},
      {"scale-closing",
       [](ui::LauncherApp&, WindowControl& window, testsupport::RecordingBackend&) {
         window.gui()->viewport().send({ui::ViewportCommand::Kind::Close});
       },
       {}},
  };
  ASSERT_TRUE(run(std::move(steps), ""));
  EXPECT_EQ(done, (std::vector<std::string>{"100", "125", "100 again"}));
}

// How far two frames of the same layout lie apart: the share of pixels where a channel differs by
// more than `tolerance`, and the mean difference over every channel.
struct FrameDifference {
  double share_off = 1.0;
  double mean = 255.0;
};

FrameDifference difference(const Shot& a, const Shot& b, int tolerance) {
  FrameDifference out;
  if (a.width != b.width || a.height != b.height || a.rgba.size() != b.rgba.size() || a.rgba.empty()) return out;
  std::size_t off = 0;
  double total = 0.0;
  for (std::size_t i = 0; i + 3 < a.rgba.size(); i += 4) {
    int widest = 0;
    for (std::size_t c = 0; c < 3; ++c) {
      const int d = std::abs(int{a.rgba[i + c]} - int{b.rgba[i + c]});
      widest = std::max(widest, d);
      total += d;
    }
    off += widest > tolerance ? 1 : 0;
  }
  const double pixels = static_cast<double>(a.rgba.size() / 4);
  out.share_off = static_cast<double>(off) / pixels;
  out.mean = total / (pixels * 3.0);
  return out;
}

// Direct3D 12 can draw here: a window on it alone opens (it draws a texture before it does).
bool direct3d12_available() {
  WindowOptions options;
  options.hidden = true;
  options.renderer = RendererSwitches{{RendererBackend::Direct3D12}};
  return static_cast<bool>(Window::open(options));
}

// Where the system has a Direct3D 12 device that draws (Windows), the window draws the same
// frames on it as on OpenGL: the library, the details drawer, in English and Arabic, at 100 % and
// 150 %; each pair is kept as screenshots (d3d12-... and opengl-...).
TEST_F(LauncherWindow, Direct3D12DrawsTheFramesOpenGlDraws) {
  if (!direct3d12_available()) GTEST_SKIP() << "no Direct3D 12 adapter on this system";
  std::map<std::string, Shot> shots[2];
  for (const char* language : {"en", "ar"}) {
    for (int renderer = 0; renderer < 2; ++renderer) {
      make_host([&](ui::Settings& settings) {
        settings.theme = ui::ThemeChoice::Dark;
        settings.language = language;
      });
      const std::string prefix = std::string(renderer == 0 ? "d3d12-" : "opengl-") + language + "-";
      const auto keep = [&, renderer](const std::string& name) {
        return [&, renderer, name](const Shot& shot, ui::LauncherApp&) { shots[renderer][name] = shot; };
      };
      std::vector<Step> steps = {
          {"100",
           [](ui::LauncherApp&, WindowControl&, testsupport::RecordingBackend&) {
             // No card is hovered where the pointer rests.
             glfwSetCursorPos(g_window, 10.0, 10.0);
           },
           keep(std::string(language) + "-100")},
          {"100-details",
           [](ui::LauncherApp& app, WindowControl&, testsupport::RecordingBackend&) { app.details_app = "photo"; },
           keep(std::string(language) + "-100-details"), 1.0},
          {"150", [](ui::LauncherApp&, WindowControl&, testsupport::RecordingBackend&) { report_content_scale(1.5f); },
           keep(std::string(language) + "-150"), 1.0},
          {"closing",
           [](ui::LauncherApp&, WindowControl& window, testsupport::RecordingBackend&) {
             window.gui()->viewport().send({ui::ViewportCommand::Kind::Close});
           },
           {}},
      };
      RendererSwitches switches;
      switches.backends = {renderer == 0 ? RendererBackend::Direct3D12 : RendererBackend::OpenGl};
      ASSERT_TRUE(run(std::move(steps), prefix, switches)) << prefix;
    }
  }
  ASSERT_EQ(shots[0].size(), 6u);
  for (const auto& [name, d3d12] : shots[0]) {
    const auto opengl = shots[1].find(name);
    ASSERT_NE(opengl, shots[1].end()) << name;
    EXPECT_EQ(d3d12.width, opengl->second.width) << name;
    EXPECT_EQ(d3d12.height, opengl->second.height) << name;
    const FrameDifference apart = difference(d3d12, opengl->second, 24);
    std::printf("%s: %.4f %% of pixels beyond 24 levels, mean difference %.3f levels\n", name.c_str(),
                apart.share_off * 100.0, apart.mean);
    // The same layout: rasterisers may round the edges of shapes and glyphs apart, nothing more.
    EXPECT_LT(apart.share_off, 0.005) << name;
    EXPECT_LT(apart.mean, 1.0) << name;
  }
}

// Counts the frames of an idle window between its start-up and a wake-up 12 s later, and the
// saves of an auto-save shortened to `kSaveEvery`, with one change waiting to be saved from the
// first frame on.
class IdleWindow final : public WindowApplication {
 public:
  static constexpr std::chrono::seconds kSaveEvery{2};
  IdleWindow(std::unique_ptr<WindowApplication> inner, std::shared_ptr<RepaintTarget> target, int& idle_frames,
             int& idle_saves)
      : idle_frames(idle_frames), idle_saves(idle_saves), inner_(std::move(inner)), target_(std::move(target)) {}
  ~IdleWindow() override {
    if (waker_.joinable()) waker_.join();
  }
  void handle_viewport(WindowControl& window) override {
    const double now = run_seconds();
    if (start_ == 0.0) {
      start_ = now;
      waker_ = std::thread([target = target_] {
        std::this_thread::sleep_for(std::chrono::seconds(12));
        target->request_repaint();
      });
    }
    if (in_idle(now)) ++idle_frames;
    if (now - start_ >= 11.9) window.close();
    inner_->handle_viewport(window);
  }
  void frame_ui(WindowControl& window) override { inner_->frame_ui(window); }
  void on_save() override {
    if (start_ != 0.0 && run_seconds() - start_ < 11.9) ++idle_saves;
    change_waits_ = false;
    inner_->on_save();
  }
  std::chrono::seconds auto_save_interval() const override { return kSaveEvery; }
  bool unsaved() const override { return (start_ != 0.0 && change_waits_) || inner_->unsaved(); }
  int& idle_frames;  // outlives the window
  int& idle_saves;   // outlives the window

 private:
  // The first two seconds belong to start-up (fonts, visuals, panels measuring themselves).
  bool in_idle(double now) const { return now - start_ >= 2.0 && now - start_ < 11.9; }

  std::unique_ptr<WindowApplication> inner_;
  std::shared_ptr<RepaintTarget> target_;
  std::thread waker_;
  double start_ = 0.0;
  bool change_waits_ = true;  // until the first save
};

TEST_F(LauncherWindow, AnIdleWindowDrawsNoFramesBeyondTheSchedulersDeadlines) {
  // Under Wine the window's message wait returns a few times a second for messages of Wine's own
  // (54 frames in 10 s were seen), so the count says nothing about the program there.
  if (testsupport::running_under_wine()) GTEST_SKIP() << "Wine wakes an idle window for messages of its own";
  make_host();
  int idle_frames = 0;
  int idle_saves = 0;
  auto framework = glfw_window_framework();
  WindowOptions options;
  options.adapter_low_power = std::nullopt;
  Result<void> ran = framework->run(options, [&](WindowCreation& creation) -> std::unique_ptr<WindowApplication> {
    g_window = creation.window;
    return std::make_unique<IdleWindow>(create_app(host, slot, false, creation, {}), creation.context, idle_frames,
                                        idle_saves);
  });
  ASSERT_TRUE(ran) << ran.error();
  // The auto-save, two seconds after a change here, saved the one change without drawing and
  // woke for no save after it; the scheduler asks for nothing in those ten seconds (the minute
  // repaint lies beyond). A frame or two of slack for a late settling frame.
  EXPECT_EQ(idle_saves, 1);
  EXPECT_LE(idle_frames, 2);
}

}  // namespace
}  // namespace tolvane::launcher
