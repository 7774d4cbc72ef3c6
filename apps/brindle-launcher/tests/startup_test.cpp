// The program's entry with every piece replaced by a fake that notes when it is called: the order
// of the start-up steps, the early exits and their codes, the log file step, the wake-up plumbing
// and the window cycles with the tray-only loop between them.

#include "startup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <algorithm>
#include <fstream>
#include "frame_pump.h"
#include "logging_files.h"
#include "platform/path_text.h"
#include "testsupport/log_capture.h"
#include "testsupport/temp_dir.h"

namespace tolvane::launcher {
namespace {

using Journal = std::vector<std::string>;

// Counts repaint requests instead of drawing. The counter is atomic, so a wake-up from another
// thread would be counted correctly too.
class FakeRepaint final : public RepaintTarget {
 public:
  void request_repaint() override { ++requests; }
  std::atomic<int> requests{0};
};

// Records what the application asks of the window, without a real one. FakeFramework makes a new
// object for each frame, so the lists hold the orders of one frame only.
class FakeControl final : public WindowControl {
 public:
  void show() override { commands.push_back("show"); }
  void hide() override { commands.push_back("hide"); }
  void restore() override { commands.push_back("restore"); }
  void focus() override { commands.push_back("focus"); }
  void request_attention() override { commands.push_back("attention"); }
  void close() override { commands.push_back("close"); }
  void cancel_close() override { commands.push_back("cancel close"); }
  bool close_requested() const override { return close_request; }
  void request_repaint(std::chrono::milliseconds delay) override { repaint_delays.push_back(delay); }

  // The window closes when asked to, or when the window system asked and nobody cancelled.
  bool closing() const {
    // A cancel anywhere in the frame answers the window system's request, but it does not take
    // back an explicit close. With close_request set, {"cancel close", "hide"} keeps the window
    // open, while {"cancel close", "close"} still closes it.
    const bool cancelled = std::find(commands.begin(), commands.end(), "cancel close") != commands.end();
    const bool closed = std::find(commands.begin(), commands.end(), "close") != commands.end();
    return closed || (close_request && !cancelled);
  }

  std::vector<std::string> commands;
  bool close_request = false;
  std::vector<std::chrono::milliseconds> repaint_delays;
};

// Runs scripted frames until the application closes its window (at most 50).
class FakeFramework final : public WindowFramework {
 public:
  explicit FakeFramework(Journal& journal) : journal_(journal) {}

  Result<void> run(const WindowOptions& options, const AppCreator& create_app) override {
    // Noted before the application is created, so steps taken while the window is being made or
    // runs come later in the journal, as "first window" does.
    journal_.push_back(std::string("window") + (options.hidden ? " hidden" : ""));
    runs.push_back(options);
    // The failure comes after the run is recorded but before create_app, so a failing framework
    // never makes an application or a repaint target.
    if (error) return make_error(*error);
    // Each run gets its own target, with its count at zero. The member keeps it alive after the
    // window has closed, so a test can check that no late request arrived.
    repaint = std::make_shared<FakeRepaint>();
    WindowCreation creation{repaint, wayland};
    std::unique_ptr<WindowApplication> app = create_app(creation);
    // The limit makes a test whose window never closes end with 50 recorded frames instead of
    // hanging.
    for (int frame = 0; frame < 50; ++frame) {
      FakeControl control;
      // Runs ahead of the application's two calls, so a close request set here or a message sent
      // here can be answered in the same frame.
      if (before_frame) before_frame(frame, control);
      // Both calls get the same control, so the orders of the viewport step and of the UI step end
      // up in one list, in that order.
      app->handle_viewport(control);
      app->frame_ui(control);
      // Stored before the check for closing, so the last frame's commands are kept too.
      frames.push_back(control.commands);
      if (control.closing()) break;
    }
    // Saving happens after the last frame and while the application still exists; it is destroyed
    // when this function returns.
    app->on_save();
    return {};
  }

  // Optional script of a test. The frame number starts at 0 again in every run, so a condition
  // such as frame == 0 holds once per window cycle.
  std::function<void(int frame, FakeControl& control)> before_frame;
  std::optional<std::string> error;
  bool wayland = false;
  std::vector<WindowOptions> runs;
  // Never cleared between runs, so the frames of a second window follow directly after those of
  // the first.
  std::vector<std::vector<std::string>> frames;  // the commands of each frame
  std::shared_ptr<FakeRepaint> repaint;

 private:
  Journal& journal_;
};

// What the fake UI saw; it outlives the UI, which the program drops at shut-down.
struct UiRecord {
  int updates = 0;
  int draws = 0;
  bool job = false;
  bool dropped = false;
};

// Writes into a UiRecord it only refers to, so the record must outlive it; the fixture owns that
// record.
class FakeUi final : public UiApp {
 public:
  explicit FakeUi(UiRecord& record) : record_(record) {}
  ~FakeUi() override { record_.dropped = true; }
  void update_frame(RepaintScheduler& context) override {
    ++record_.updates;
    // This distant request is not counted by FakeRepaint: the wake-up test expects its counter to
    // stay at exactly two.
    context.request_repaint(std::chrono::seconds(60));
  }
  // The pointer is ignored, so drawing can be counted without a real Gui.
  void show_frame(ui::Gui*) override { ++record_.draws; }
  bool job_running() const override { return record_.job; }
  // Always asks for the tray, which leaves the outcome of a close to the other conditions: whether
  // a tray was made and whether the window system can hide a window.
  bool close_to_tray() const override { return true; }

 private:
  UiRecord& record_;
};

// Fills ProgramParts with fakes that write to one journal. The fakes read the flags below when
// they are called, so a test may set flags or replace single parts up to its call of run_program.
class Startup : public ::testing::Test {
 protected:
  Startup() {
    auto framework = std::make_shared<FakeFramework>(journal);
    // The plain pointer gives tests access to the fake; parts.framework holds the ownership and
    // must keep holding it.
    framework_ = framework.get();
    auto [sender, receiver] = native::make_channel<native::InstanceRequest>();
    instance_sender = sender;
    live_requests = std::make_shared<native::Receiver<native::InstanceRequest>>(std::move(receiver));

    // note passes its second argument through, so the step is recorded whether it succeeds or
    // fails.
    parts.set_base_profile = [this] { return note("base profile", base_profile_free); };
    parts.start_window_system = [this] { note("window system"); };
    parts.install_logging = [this] {
      note("logging");
      // A null pointer stands for a logger that could not be installed.
      return logger_installs ? logger : nullptr;
    };
    parts.install_panic_hook = [this] { note("panic hook"); };
    parts.spawn_locale_probe = [this] { note("locale probe"); };
    // Appends, so the text compares equal however many pieces it is written in.
    parts.write_stdout = [this](std::string_view text) { stdout_text += text; };
    parts.acquire_single_instance = [this](std::shared_ptr<native::WakeSlot> slot) -> native::InstanceOutcome {
      note("single instance");
      // Kept even when the start is handed over; tests call it in place of the listener's thread.
      wake_slot = std::move(slot);
      if (another_instance) return native::InstanceExit{};
      // Moves the receiver out of the fixture, so one fixture supports a single successful start.
      return std::move(*live_requests);
    };
    parts.user_dirs = [this]() -> Result<native::UserDirs> {
      note("user dirs");
      if (!dirs_available) return make_error("no per-user data folder on this system");
      // All per-user folders lie below the temporary folder, so log files never reach the real
      // user's data.
      return native::dirs_under(dir_.path());
    };
    parts.set_up_log_file = [this](LoggerState& state, const native::UserDirs& dirs) {
      note("log file");
      // Calls the real function after noting the step, so the tests see actual files and the
      // actual state of the logger.
      return set_up_log_file(state, dirs);
    };
    parts.settings_path = [this] {
      note("settings path");
      return std::optional<std::filesystem::path>(dir_ / "settings.ron");
    };
    parts.start_backend = [this](std::shared_ptr<const native::EventQueue::Repaint> repaint) {
      note("backend");
      // Kept so that a test can ask for a repaint as the backend would; the backend itself is
      // null, and FakeUi ignores it.
      backend_repaint = std::move(repaint);
      return std::unique_ptr<native::Backend>();
    };
    parts.new_launcher_app = [this](RunContext& context, std::unique_ptr<native::Backend>,
                                    PlatformHooks&) -> std::unique_ptr<UiApp> {
      note("launcher app");
      run_context = &context;
      return std::make_unique<FakeUi>(ui);
    };
    parts.window_icon = [this] {
      note("icon");
      return std::optional<RgbaImage>(RgbaImage{1, 1, {1, 2, 3, 4}});
    };
    parts.adapter_preference = [] { return std::optional<bool>(false); };
    parts.framework = framework;
    parts.first_window = [this](UiHost& host, const std::shared_ptr<ContextSlot>&) {
      note("first window");
      host.hooks.has_tray = tray_made;
    };
    parts.run_tray_only = [this](UiHost& host, WakeReceiver& wake) {
      note("tray only");
      // What other threads wake in the meantime reaches this loop.
      wake_slot->wake();
      // try_receive takes the wake-up without waiting, so a lost one shows as false instead of a
      // test that hangs.
      tray_only_woken.push_back(wake.try_receive().has_value());
      tray_only_had_app = host.app != nullptr;
      // Without a script the loop says not to open the window again, which ends the program after
      // one pass. Scripted answers are used up from the front.
      if (tray_only_answers.empty()) return false;
      const bool answer = tray_only_answers.front();
      tray_only_answers.erase(tray_only_answers.begin());
      return answer;
    };
  }

  bool note(const std::string& step, bool result = true) {
    journal.push_back(step);
    return result;
  }

  FakeFramework& framework() { return *framework_; }

  // Declared before parts, so it is destroyed after them: the framework held there keeps a
  // reference to it.
  Journal journal;
  ProgramParts parts;
  testsupport::TempDir dir_;
  std::shared_ptr<LoggerState> logger = std::make_shared<LoggerState>();
  bool base_profile_free = true;
  bool logger_installs = true;
  bool another_instance = false;
  bool dirs_available = true;
  bool tray_made = false;
  std::vector<bool> tray_only_answers;
  std::vector<bool> tray_only_woken;
  bool tray_only_had_app = false;
  std::string stdout_text;
  std::shared_ptr<native::WakeSlot> wake_slot;
  std::shared_ptr<const native::EventQueue::Repaint> backend_repaint;
  native::Sender<native::InstanceRequest> instance_sender;
  std::shared_ptr<native::Receiver<native::InstanceRequest>> live_requests;
  RunContext* run_context = nullptr;
  UiRecord ui;

 private:
  FakeFramework* framework_ = nullptr;
};

// The window system starts before logging, the locale probe and the listener bring other threads.
const Journal kFullStart = {"base profile",    "window system", "logging",  "panic hook",    "locale probe",
                            "single instance", "user dirs",     "log file", "settings path", "backend",
                            "launcher app",    "icon",          "window",   "first window"};

// The close request arrives at frame 2, so frames 0, 1 and 2 run and the UI is updated and drawn
// three times.
TEST_F(Startup, AFullRunTakesEveryStepInOrderAndEndsWhenTheWindowCloses) {
  testsupport::LogCapture log;
  framework().before_frame = [](int frame, FakeControl& control) { control.close_request = frame == 2; };
  EXPECT_EQ(run_program({}, parts), 0);
  EXPECT_EQ(journal, kFullStart);

  ASSERT_EQ(framework().runs.size(), 1u);
  const WindowOptions& options = framework().runs[0];
  EXPECT_EQ(options.title, "Tolvane");
  EXPECT_EQ(options.app_id, "com.kesmark.tolvane");
  EXPECT_EQ(options.width, 1120);
  EXPECT_EQ(options.height, 760);
  EXPECT_EQ(options.min_width, 720);
  EXPECT_EQ(options.min_height, 500);
  EXPECT_FALSE(options.decorated);
  EXPECT_FALSE(options.hidden);
  EXPECT_TRUE(options.icon.has_value());
  EXPECT_EQ(options.adapter_low_power, false);

  // Three frames, each with the UI's logic and drawing; the close went ahead without a tray.
  EXPECT_EQ(ui.updates, 3);
  EXPECT_EQ(ui.draws, 3);
  EXPECT_TRUE(ui.dropped);
  const std::filesystem::path log_file = native::logs_dir(native::dirs_under(dir_.path())) / "tolvane.log";
  EXPECT_EQ(log.messages("tolvane"),
            std::vector<std::string>{"Tolvane 0.4.1, log file " + platform::path_text(log_file)});
  EXPECT_TRUE(std::filesystem::exists(log_file));
  EXPECT_NE(logger->file, nullptr);
}

// The replaced parts refer to locals of this test, so they must not be called after its body ends.
// The hook values are copied out when the UI is made and checked after the run.
TEST_F(Startup, TheHooksLentToTheUiCarryTheLoginItemAndTheSystemsTheme) {
  struct LightTheme final : platform::SystemThemeWatch {
    std::optional<bool> dark() const override { return false; }
  };
  parts.login_item = LoginItem{[] { return true; }, [](bool) { return Result<void>{}; }};
  std::function<void()> theme_changed;
  parts.watch_system_theme = [&](std::function<void()> changed) -> std::shared_ptr<const platform::SystemThemeWatch> {
    theme_changed = std::move(changed);
    return std::make_shared<LightTheme>();
  };
  std::optional<bool> login_item;
  std::optional<bool> dark;
  parts.new_launcher_app = [&](RunContext&, std::unique_ptr<native::Backend>,
                               PlatformHooks& hooks) -> std::unique_ptr<UiApp> {
    login_item = hooks.login_item_state();
    dark = hooks.system_dark_theme();
    return std::make_unique<FakeUi>(ui);
  };
  framework().before_frame = [&](int frame, FakeControl& control) {
    // A change of the system's theme wakes the window like any other news.
    if (frame == 1 && theme_changed) theme_changed();
    control.close_request = frame == 2;
  };
  EXPECT_EQ(run_program({}, parts), 0);
  EXPECT_EQ(login_item, std::optional<bool>(true));
  EXPECT_EQ(dark, std::optional<bool>(false));
  EXPECT_TRUE(theme_changed);
}

// The switch is found behind another argument as well. The missing "window system" entry shows
// that the answer comes before any window system is started, though after the base profile check.
TEST_F(Startup, TheVersionSwitchEndsAfterTheFirstSteps) {
  EXPECT_EQ(run_program({"--hidden", "--version"}, parts), 0);
  EXPECT_EQ(stdout_text, "tolvane 0.4.1\n");
  EXPECT_EQ(journal, (Journal{"base profile", "logging", "panic hook", "locale probe"}));
}

// The single journal entry proves that nothing else, not even logging, is started after the
// refusal.
TEST_F(Startup, ABaseProfileSetBeforeEndsWithOneAtOnce) {
  base_profile_free = false;
  EXPECT_EQ(run_program({}, parts), 1);
  EXPECT_EQ(journal, Journal{"base profile"});
}

// The hand-over comes before "user dirs", so the second start never creates the log folder that
// the running instance uses.
TEST_F(Startup, AHandOverEndsWithZeroAndLeavesTheLogFilesAlone) {
  another_instance = true;
  EXPECT_EQ(run_program({}, parts), 0);
  EXPECT_EQ(journal,
            (Journal{"base profile", "window system", "logging", "panic hook", "locale probe", "single instance"}));
  EXPECT_FALSE(std::filesystem::exists(native::logs_dir(native::dirs_under(dir_.path()))));
}

// Only the two steps that serve the log file drop out; comparing the rest with kFullStart also
// checks that their order is unchanged.
TEST_F(Startup, WithoutAnInstalledLoggerThereIsNoLogFileStep) {
  logger_installs = false;
  framework().before_frame = [](int, FakeControl& control) { control.close_request = true; };
  EXPECT_EQ(run_program({}, parts), 0);
  Journal expected = kFullStart;
  std::erase(expected, "user dirs");
  std::erase(expected, "log file");
  EXPECT_EQ(journal, expected);
}

TEST_F(Startup, WithoutPerUserFoldersRecordsGoToStandardErrorOnly) {
  testsupport::LogCapture log;
  dirs_available = false;
  // A line held back for the log file, to show that the buffer is emptied once it is known that no
  // file will come.
  logger->early_lines.push_back("buffered\n");
  framework().before_frame = [](int, FakeControl& control) { control.close_request = true; };
  EXPECT_EQ(run_program({}, parts), 0);
  EXPECT_EQ(log.messages("tolvane"), std::vector<std::string>{"no log file: no per-user data folder on this system"});
  EXPECT_TRUE(logger->file_stopped);
  EXPECT_TRUE(logger->early_lines.empty());
  // The window opens all the same.
  EXPECT_EQ(framework().runs.size(), 1u);
}

TEST_F(Startup, ALogFolderThatCannotBeMadeIsReportedWithItsPath) {
  testsupport::LogCapture log;
  const native::UserDirs dirs = native::dirs_under(dir_.path());
  std::filesystem::create_directories(dirs.data);
  // A plain file at the folder's path makes creating the folder fail. The temporary stream closes
  // at the end of this statement, so the file is complete before the program starts.
  std::ofstream(native::logs_dir(dirs)) << "in the way";
  framework().before_frame = [](int, FakeControl& control) { control.close_request = true; };
  EXPECT_EQ(run_program({}, parts), 0);
  const std::vector<std::string> lines = log.messages("tolvane");
  ASSERT_EQ(lines.size(), 1u);
  // Only the start is compared, because the reason after the path is the system's own text and
  // differs between platforms.
  EXPECT_TRUE(lines[0].starts_with("no log file: " + platform::path_text(native::logs_dir(dirs)) + ": ")) << lines[0];
  EXPECT_TRUE(logger->file_stopped);
}

TEST_F(Startup, AWindowFrameworkErrorIsLoggedAndEndsWithOne) {
  testsupport::LogCapture log;
  framework().error = "no graphics adapter can draw to the window";
  EXPECT_EQ(run_program({}, parts), 1);
  // Other records, such as the one naming the log file, may come first; the framework's error has
  // to be the last.
  EXPECT_EQ(log.messages("tolvane").back(), "no graphics adapter can draw to the window");
  for (const testsupport::LoggedLine& line : log.lines()) {
    if (line.message == "no graphics adapter can draw to the window") {
      EXPECT_EQ(line.level, platform::LogLevel::Error);
    }
  }
}

// Wakes the program by both routes, the listener's slot and the backend's repaint function, first
// with a window open and then from the tray-only loop.
TEST_F(Startup, TheListenerAndTheBackendWakeTheWindowAndLaterTheTrayOnlyLoop) {
  tray_made = true;
  framework().wayland = true;  // a window system that cannot hide: closing goes to the tray-only loop
  int woken_during_window = 0;
  framework().before_frame = [&](int frame, FakeControl& control) {
    if (frame == 0) {
      wake_slot->wake();
      (*backend_repaint)();
      // Read within the frame, so it counts just the two calls above: one from the slot and one
      // from the backend.
      woken_during_window = framework().repaint->requests;
    }
    control.close_request = frame == 1;
  };
  EXPECT_EQ(run_program({}, parts), 0);
  EXPECT_EQ(woken_during_window, 2);
  // The window left a wake-up in the channel too, and the loop found one after the window closed.
  EXPECT_EQ(tray_only_woken, std::vector<bool>{true});
  // The application outlives its window, so the tray-only loop still has it to work with.
  EXPECT_TRUE(tray_only_had_app);
  EXPECT_EQ(framework().repaint->requests, 2);  // nothing reaches the closed window
}

// The answers give two cycles: true opens a second window, false ends the program. Each window
// closes at its own frame 0.
TEST_F(Startup, TheTrayOnlyLoopOpensTheWindowAgainVisibleWithoutASecondTray) {
  tray_made = true;
  framework().wayland = true;
  tray_only_answers = {true, false};
  framework().before_frame = [](int frame, FakeControl& control) { control.close_request = frame == 0; };
  EXPECT_EQ(run_program({"--hidden"}, parts), 0);
  Journal expected = kFullStart;
  // The last entry is "first window" and the one before it "window", so this changes the window
  // entry alone. The second cycle's plain "window" shows that --hidden applies to the first window
  // only.
  expected[expected.size() - 2] = "window hidden";
  expected.insert(expected.end(), {"tray only", "icon", "window", "tray only"});  // each cycle decodes its icon
  EXPECT_EQ(journal, expected);
  // The hidden first window of a system that cannot hide went to the tray at its first frame.
  EXPECT_EQ(framework().frames.front(), std::vector<std::string>{"close"});
}

// The window is still created hidden, but with no tray to bring it back it is shown in its first
// frame.
TEST_F(Startup, AHiddenStartWithoutATrayShowsTheWindow) {
  framework().before_frame = [](int frame, FakeControl& control) { control.close_request = frame == 1; };
  EXPECT_EQ(run_program({"--hidden"}, parts), 0);
  ASSERT_FALSE(framework().frames.empty());
  EXPECT_TRUE(framework().runs[0].hidden);
  EXPECT_EQ(framework().frames[0], (std::vector<std::string>{"show", "restore", "focus"}));
}

// Two Show requests in one frame lead to one set of commands. A Quit during a running job brings
// the window forward instead of closing it; once the job is over, the same request closes it at
// frame 2.
TEST_F(Startup, SingleInstanceRequestsShowTheWindowOrQuit) {
  framework().before_frame = [&](int frame, FakeControl&) {
    if (frame == 0) {
      instance_sender.send(native::InstanceRequest::Show);
      instance_sender.send(native::InstanceRequest::Show);
    }
    if (frame == 1) {
      ui.job = true;
      instance_sender.send(native::InstanceRequest::Quit);
    }
    if (frame == 2) {
      ui.job = false;
      instance_sender.send(native::InstanceRequest::Quit);
    }
  };
  EXPECT_EQ(run_program({}, parts), 0);
  // Exactly three frames also proves that the Quit in frame 1 did not end the run.
  ASSERT_EQ(framework().frames.size(), 3u);
  EXPECT_EQ(framework().frames[0], (std::vector<std::string>{"show", "restore", "focus"}));
  EXPECT_EQ(framework().frames[1], (std::vector<std::string>{"show", "restore", "focus"}));  // a job runs
  EXPECT_EQ(framework().frames[2], std::vector<std::string>{"close"});
}

}  // namespace
}  // namespace tolvane::launcher
