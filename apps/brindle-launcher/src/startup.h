#pragma once
// The program from start to end, in its fixed order: the base profile, logging and the panic hook,
// the language probe, the command line, the single-instance question, the log file, the wake-up
// plumbing, the settings path, the backend, the UI state, then the window cycles with the
// tray-only loop between them. Every step goes through ProgramParts, so that tests replace the
// ones that need a window, the network or another process.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "logging.h"
#include "native/backend/backend.h"
#include "native/single_instance/single_instance.h"
#include "native/store/store.h"
#include "ui_host.h"
#include "wake.h"
#include "window_app.h"
#include "window_framework.h"

namespace tolvane::launcher {

// Exit codes of the process.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;  // the base profile was already set, or the window framework failed

struct ProgramParts {
  // Stores the built-in profile as the base profile; false when one was already set.
  std::function<bool()> set_base_profile;
  // Installs the log facility; null when one is installed already.
  std::function<std::shared_ptr<LoggerState>()> install_logging;
  std::function<void()> install_panic_hook;
  std::function<void()> spawn_locale_probe;
  std::function<void(std::string_view)> write_stdout;
  std::function<native::InstanceOutcome(std::shared_ptr<native::WakeSlot>)> acquire_single_instance;
  std::function<Result<native::UserDirs>()> user_dirs;
  std::function<Result<std::filesystem::path>(LoggerState&, const native::UserDirs&)> set_up_log_file;
  // The settings file of the window framework's storage folder; none without one. The settings
  // file module plugs in here.
  std::function<std::optional<std::filesystem::path>()> settings_path;
  // Assembles the Backend with `repaint` as its event queue's repaint callback.
  std::function<std::unique_ptr<native::Backend>(std::shared_ptr<const native::EventQueue::Repaint> repaint)>
      start_backend;
  // Builds the UI state with the default settings from the run's context, the Backend and the
  // hooks lent to the UI, which live as long as it.
  std::function<std::unique_ptr<UiApp>(RunContext& context, std::unique_ptr<native::Backend> backend,
                                       PlatformHooks& hooks)>
      new_launcher_app;
  // Start at log-in as the UI's settings page reads and changes it; empty leaves its row out.
  LoginItem login_item;
  // Watches the system's dark or light look, calling `changed` on a thread of its own after each
  // change; empty leaves the theme preference System on its fallback.
  std::function<std::shared_ptr<const platform::SystemThemeWatch>(std::function<void()> changed)> watch_system_theme;
  std::function<std::optional<RgbaImage>()> window_icon;
  // The adapter selector's low-power preference; none when the renderer's back-end switch is set.
  std::function<std::optional<bool>()> adapter_preference;
  // The program that decodes the window's pictures (this one, with kDecodePicturesSwitch); empty or
  // none: they are decoded in this process, on the picture cache's worker thread.
  std::function<std::optional<platform::Command>()> picture_decoder;
  std::shared_ptr<WindowFramework> framework;
  // Starts the framework's window system while the process has no other thread; empty: the first
  // window starts it.
  std::function<void()> start_window_system;
  // The first window's stored settings and tray.
  FirstWindowSetUp first_window;
  // Runs the UI without a window until the user asks for it (true) or quits (false).
  std::function<bool(UiHost& host, WakeReceiver& wake)> run_tray_only;
};

// The window options of one cycle.
WindowOptions window_options(bool hidden, std::optional<RgbaImage> icon, std::optional<bool> adapter_low_power);

// Runs the program with the arguments after the program path; returns the exit code.
int run_program(const std::vector<std::string>& args, const ProgramParts& parts);

}  // namespace tolvane::launcher
