/*
 * Fills the table of functions that run_program is given for its start-up steps, most of them thin
 * wrappers that do their work only when called. The environment reaches the port and adapter
 * choices as a lookup argument, so those two depend on nothing else. The longest path starts in
 * first_window: apply_stored_settings reads the settings file, puts what it read into the UI, gets
 * the saver and then reports trouble by the outcome of the read, before the tray is built.
 */
#include "program_parts.h"

#include <cstdio>
#include <cstdlib>

#include "base/ascii.h"
#include "base/trim.h"
#include "base/utf8.h"
#include "command_line.h"
#include "launcher_ui.h"
#include "log_targets.h"
#include "logging_files.h"
#include "model/brand_profile.h"
#include "native/backend/backend_startup.h"
#include "platform/known_folders.h"
#include "platform/log.h"
#include "platform/panic.h"
#include "platform/path_text.h"
#include "settings_file.h"
#include "settings_file_saver.h"
#include "tray_only_loop.h"
#include "ui/app/native_backend.h"
#include "ui/i18n/language.h"
#include "ui/settings/settings_text.h"
#include "ui/text/embedded_fonts.h"
#include "ui/text/script_fonts.h"
#include "window_icon.h"

namespace tolvane::launcher {

// The back-end variable decides first, whatever it holds: once it is set there is no preference.
// Otherwise the answer is true for exactly "low-power" and false for any other text or none.
std::optional<bool> adapter_preference(const platform::EnvironmentLookup& environment) {
  if (environment(kRendererBackendVariable)) return std::nullopt;
  const std::optional<std::string> power = environment(kRendererPowerVariable);
  return power && *power == "low-power";
}

std::uint16_t instance_port(const platform::EnvironmentLookup& environment) {
  const std::optional<std::string> text = environment(kInstancePortVariable);
  // These checks come before the conversion so that std::stoul can neither throw nor overflow:
  // five digits reach 99999 at most. "70000" passes here and falls back to the launcher's own port
  // at the range check below, as does "0".
  if (!text || text->empty() || text->size() > 5 || !is_ascii_digits(*text)) return native::kInstancePort;
  const unsigned long port = std::stoul(*text);
  return port >= 1 && port <= 65535 ? static_cast<std::uint16_t>(port) : native::kInstancePort;
}

// The outcome and the reason are dropped, so a caller can't tell a missing file from a damaged
// one; apply_stored_settings uses the full record instead.
std::optional<ui::Settings> stored_settings(const std::filesystem::path& path) {
  return read_stored_settings(path).settings;
}

namespace {

// Keeps the file's bytes beside it before any save writes over them; the user is told once, when
// the copy is new. `problem`: what is wrong with the file, for the log.
void keep_copy_at_start(UiHost& host, const StoredSettings& stored, const std::string& problem,
                        Notice (*notice)(const std::string& copy)) {
  // The path and the app must be set, which apply_stored_settings checks first. The bytes must be
  // the file's own; read_stored_settings fills them in just the two cases that lead here, a
  // malformed file and settings that read only in part.
  const Result<native::KeptCopy> kept = native::keep_bad_copy(*host.settings_path, stored.bytes);
  if (!kept) {
    // The first save refuses to replace the file then, and says so.
    platform::log(platform::LogLevel::Warn, log_targets::kSettingsFile,
                  problem + "; couldn't keep a copy (" + kept.error() + ")");
    return;
  }
  if (kept->earlier) {
    // Told when that copy was made; the file was not saved since.
    platform::log(platform::LogLevel::Info, log_targets::kSettingsFile,
                  problem + "; a copy is kept as " + platform::path_text(kept->path));
    return;
  }
  platform::log(platform::LogLevel::Warn, log_targets::kSettingsFile,
                problem + "; kept a copy as " + platform::path_text(kept->path));
  host.app->show_notice(notice(platform::path_text(kept->path)));
}

}  // namespace

void apply_stored_settings(UiHost& host) {
  // The steps below dereference all three, so without any one of them nothing is read and the
  // settings stay as they are.
  if (!host.settings_path || !host.app || !host.app->settings()) return;
  StoredSettings stored = read_stored_settings(*host.settings_path);
  // Only the settings are moved out; the switch below still needs the outcome, the bytes and the
  // reasons. When none were stored, the app keeps those it was created with.
  if (stored.settings) *host.app->settings() = std::move(*stored.settings);
  // The saver starts from what is in force now, which is what the file holds.
  SettingsFileSaver* saver = settings_saver(host);
  switch (stored.storage) {
    case StorageRead::Outcome::Read:
      // The map was read, but its settings entry may have decoded only in part. The part that did
      // decode is already in force here.
      if (stored.unread) keep_copy_at_start(host, stored, *stored.unread, unread_settings_notice);
      break;
    case StorageRead::Outcome::Malformed:
      // Not one map: the settings start from the defaults, and the first save replaces the file.
      keep_copy_at_start(host, stored, stored.error, damaged_settings_notice);
      break;
    case StorageRead::Outcome::Unreadable:
      // Left as it is; every save refuses to replace it until it can be read.
      platform::log(platform::LogLevel::Warn, log_targets::kSettingsFile,
                    stored.error + "; starting from the default settings");
      host.app->show_notice(unreadable_settings_notice(stored.error));
      // The notice above has just told the user, so the saver is given the same outcome that
      // write_settings_file returns for an unreadable file. There may be no saver to tell.
      if (saver != nullptr) saver->told_already(SettingsWrite::Outcome::FileKept);
      break;
    case StorageRead::Outcome::Missing:
      break;
  }
}

ProgramParts program_parts() {
  ProgramParts parts;
  parts.set_base_profile = [] { return model::set_base_profile(model::builtin_profile()); };
  parts.install_logging = [] { return install_logging(platform::environment_variable); };
  parts.install_panic_hook = [] { platform::set_panic_hook(panic_hook); };
  parts.spawn_locale_probe = [] { ui::spawn_locale_probe(); };
  parts.write_stdout = [](std::string_view text) {
    // A view need not end in a zero byte, so its length is passed. The flush sends the text on at
    // once.
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
  };
  parts.acquire_single_instance = [](std::shared_ptr<native::WakeSlot> wake) {
    native::InstanceLink link;
    link.port = instance_port(platform::environment_variable);
    return native::acquire_single_instance(std::move(wake), link);
  };
  parts.user_dirs = [] { return native::user_dirs(); };
  parts.set_up_log_file = [](LoggerState& state, const native::UserDirs& dirs) { return set_up_log_file(state, dirs); };
  parts.settings_path = [] { return settings_path(); };
  parts.start_backend = [](std::shared_ptr<const native::EventQueue::Repaint> repaint) {
    native::BackendStartup startup;
    startup.repaint = std::move(repaint);
    return native::start_backend(std::move(startup));
  };
  parts.new_launcher_app = [](RunContext&, std::unique_ptr<native::Backend> backend,
                              PlatformHooks& hooks) -> std::unique_ptr<UiApp> {
    ui::LauncherSetup setup;
    setup.await_first_catalog = true;
    setup.load_cjk_face = [](const ui::LanguageCatalog& language) {
      return ui::load_cjk_fonts(language, ui::inter_font_data()) != nullptr;
    };
    ui::LauncherApp app =
        ui::new_launcher_app(std::make_unique<ui::NativeBackend>(std::move(backend)), ui::default_settings(), setup);
    return std::make_unique<LauncherUi>(std::move(app), hooks);
  };
  parts.login_item = system_login_item();
  parts.watch_system_theme = [](std::function<void()> changed) -> std::shared_ptr<const platform::SystemThemeWatch> {
    return platform::watch_system_theme(std::move(changed));
  };
  parts.first_window = [](UiHost& host, const std::shared_ptr<ContextSlot>& slot) {
    apply_stored_settings(host);
    // The second pointer aliases the first: it points at the quit flag inside the slot but shares
    // ownership of the whole slot, so the flag can't be destroyed while the tray holds it. The
    // wake function keeps the slot alive in the same way, through its captured copy.
    TraySlot tray_slot{[slot] { wake_ui(*slot); }, std::shared_ptr<std::atomic<bool>>(slot, &slot->quit_pending)};
    build_tray(host.tray, host.hooks, tray_slot);
  };
  parts.run_tray_only = run_tray_only;
  parts.window_icon = [] { return window_icon(); };
  parts.adapter_preference = [] { return adapter_preference(platform::environment_variable); };
  parts.picture_decoder = []() -> std::optional<platform::Command> {
    Result<std::filesystem::path> program = platform::executable_path();
    if (!program) {
      platform::log(platform::LogLevel::Warn, log_targets::kProgram,
                    "pictures are decoded without a budget: " + program.error());
      return std::nullopt;
    }
    // The decoder is this same executable started again with a switch; main serves that mode
    // before it attaches a console or calls run_program.
    platform::Command command;
    command.program = *program;
    command.args = {std::string(kDecodePicturesSwitch)};
    return command;
  };
  parts.framework = glfw_window_framework();
  parts.start_window_system = start_glfw_window_system;
  return parts;
}

}  // namespace tolvane::launcher
