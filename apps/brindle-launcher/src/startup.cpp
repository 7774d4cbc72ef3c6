#include "startup.h"

#include <optional>
#include <utility>
#include <variant>

#include "application_id.h"
#include "command_line.h"
#include "log_targets.h"
#include "platform/log.h"
#include "platform/path_text.h"
#include "refused_pictures_file.h"

namespace tolvane::launcher {

namespace {

void log_line(platform::LogLevel level, std::string_view target, const std::string& message) {
  platform::log(level, target, message);
}

// Step 7: the log file, or standard error only. The per-user roots it found, if any.
std::optional<native::UserDirs> open_log_file(const ProgramParts& parts, std::shared_ptr<LoggerState>& logger) {
  Result<native::UserDirs> dirs = parts.user_dirs();
  if (!dirs) {
    discard_early_log(*logger);
    log_line(platform::LogLevel::Warn, log_targets::kProgram, "no log file: " + dirs.error());
  } else if (Result<std::filesystem::path> file = parts.set_up_log_file(*logger, *dirs)) {
    log_line(platform::LogLevel::Info, log_targets::kProgram,
             "Tolvane " TOLVANE_VERSION ", log file " + platform::path_text(*file));
  } else {
    discard_early_log(*logger);
    log_line(platform::LogLevel::Warn, log_targets::kProgram, "no log file: " + file.error());
  }
  logger.reset();  // the pipe keeps its own reference
  if (!dirs) return std::nullopt;
  return std::move(*dirs);
}

}  // namespace

WindowOptions window_options(bool hidden, std::optional<RgbaImage> icon, std::optional<bool> adapter_low_power) {
  WindowOptions options;
  options.title = "Tolvane";
  options.app_id = kApplicationId;
  options.width = 1120;
  options.height = 760;
  options.min_width = 720;
  options.min_height = 500;
  options.decorated = false;
  options.hidden = hidden;
  options.icon = std::move(icon);
  options.adapter_low_power = adapter_low_power;
  return options;
}

int run_program(const std::vector<std::string>& args, const ProgramParts& parts) {
  // 1. The base profile, before any other thread exists.
  if (!parts.set_base_profile()) return kExitFailure;
  const CommandLine line = parse_command_line(args);

  // The window system too, unless the start only prints its version: its input method reads the
  // locale's compose table a character at a time, and once a second thread exists the C library
  // locks the file for each of them, which doubles the cost of that read.
  if (!line.print_version && parts.start_window_system) parts.start_window_system();

  // 2-3. Logging and the panic hook.
  std::shared_ptr<LoggerState> logger = parts.install_logging();
  parts.install_panic_hook();

  // 4. The display language, resolved off this thread.
  parts.spawn_locale_probe();

  // 5. The command line (read above).
  if (line.print_version) {
    parts.write_stdout(version_text());
    return kExitOk;
  }

  // 6. One launcher per computer; a hand-over ends this start before the log files are touched.
  auto wake_slot = std::make_shared<native::WakeSlot>();
  native::InstanceOutcome instance = parts.acquire_single_instance(wake_slot);
  if (std::holds_alternative<native::InstanceExit>(instance)) return kExitOk;
  native::Receiver<native::InstanceRequest> instance_requests =
      std::move(std::get<native::Receiver<native::InstanceRequest>>(instance));

  // 7. The log file.
  std::optional<native::UserDirs> dirs;
  if (logger) dirs = open_log_file(parts, logger);

  // 8. Wake-up plumbing: the listener and the backend wake whichever loop runs the UI.
  auto [wake_sender, wake_receiver] = make_wake_channel();
  auto slot = std::make_shared<ContextSlot>(std::move(wake_sender));
  (void)wake_slot->fill([slot] { wake_ui(*slot); });

  // 9. The settings path.
  std::optional<std::filesystem::path> settings_path = parts.settings_path();

  // 10-11. The backend, whose events wake the UI.
  auto repaint = std::make_shared<const native::EventQueue::Repaint>([slot] { wake_ui(*slot); });
  std::unique_ptr<native::Backend> backend = parts.start_backend(repaint);

  // 12. The run's GUI context and the UI state with the default settings.
  UiHost host;
  host.context = std::make_shared<RunContext>();
  std::shared_ptr<const platform::SystemThemeWatch> theme;
  if (parts.watch_system_theme) theme = parts.watch_system_theme([slot] { wake_ui(*slot); });
  host.hooks = PlatformHooks(parts.login_item, {}, std::move(theme));
  host.app = parts.new_launcher_app(*host.context, std::move(backend), host.hooks);
  host.instance_requests = std::move(instance_requests);
  host.settings_path = std::move(settings_path);

  // 13. Window cycles.
  bool hidden = line.hidden;
  int exit_code = kExitOk;
  for (;;) {
    std::shared_ptr<ContextSlot> cycle_slot = slot;
    WindowOptions options = window_options(hidden, parts.window_icon(), parts.adapter_preference());
    if (dirs) options.refused_pictures = refused_pictures_path(*dirs);
    if (parts.picture_decoder) options.picture_decoder = parts.picture_decoder();
    const bool start_hidden = hidden;
    Result<void> ran = parts.framework->run(options, [&](WindowCreation& creation) {
      return create_app(host, cycle_slot, start_hidden, creation, parts.first_window);
    });
    set_shared_context(*slot, nullptr);
    if (!ran) {
      log_line(platform::LogLevel::Error, log_targets::kProgram, ran.error());
      exit_code = kExitFailure;
      break;
    }
    if (!host.tray_only) break;
    host.tray_only = false;
    if (!parts.run_tray_only || !parts.run_tray_only(host, wake_receiver)) break;
    hidden = false;
  }

  // 14. Shut-down: the UI state with its Backend goes first; worker threads are not joined.
  host = UiHost{};
  return exit_code;
}

}  // namespace tolvane::launcher
