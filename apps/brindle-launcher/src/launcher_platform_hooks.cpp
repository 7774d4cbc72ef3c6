/*
 * Connects the UI's requests to the operating system and reports the program's state back.
 * ui_platform_hooks wraps one PlatformHooks object in a table of callables, so a call from the UI
 * ends in that object, which passes log-in and reduce-motion questions on to the functions it was
 * built with. The tray and quit flags are plain fields without a lock, so these calls must stay on
 * one thread. Only the showing of a notification leaves it, on a detached thread that owns its
 * texts.
 */
#include "launcher_platform_hooks.h"

#include "application_id.h"
#include "log_targets.h"
#include "native/autostart/autostart.h"
#include "platform/desktop_notification.h"
#include "platform/log.h"
#include "platform/reduce_motion.h"
#include "platform/thread.h"
#include "tray_image.h"

namespace tolvane::launcher {

namespace {

constexpr const char* kAppName = "Tolvane";

}  // namespace

LoginItem system_login_item() {
  return LoginItem{[] { return native::autostart_enabled(); }, [](bool on) { return native::set_autostart(on); }};
}

// An empty LoginItem makes login_item_state return none and set_login_item return an error.
PlatformHooks::PlatformHooks() : PlatformHooks(LoginItem{}) {}

PlatformHooks::PlatformHooks(LoginItem login_item, ReduceMotionReader reduce_motion,
                             std::shared_ptr<const platform::SystemThemeWatch> theme)
    : login_item_(std::move(login_item)), reduce_motion_(std::move(reduce_motion)), theme_(std::move(theme)) {
  // system_reduce_motion calls the reader without a test, and an empty std::function would throw
  // there.
  if (!reduce_motion_) reduce_motion_ = platform::system_reduce_motion;
}

void PlatformHooks::notify_desktop(std::string_view title, std::string_view body) const {
  // The views may be dead by the time the thread runs, so the closure takes its own copies of both
  // texts.
  Result<void> started = platform::start_detached_thread(
      [title = std::string(title), body = std::string(body)] { show_notification(title, body); },
      std::string(log_targets::kProgram));
  if (!started) platform::log(platform::LogLevel::Warn, log_targets::kProgram, "notification: " + started.error());
}

std::optional<bool> PlatformHooks::login_item_state() const {
  if (!login_item_.enabled) return std::nullopt;
  return login_item_.enabled();
}

Result<void> PlatformHooks::set_login_item(bool on) const {
  if (!login_item_.set) return make_error("starting at log-in isn't available");
  return login_item_.set(on);
}

ui::PlatformHooks ui_platform_hooks(PlatformHooks& hooks) {
  ui::PlatformHooks table;
  table.draws_window_frame = [&hooks] { return hooks.draws_window_frame(); };
  table.notify_desktop = [&hooks](const std::string& title, const std::string& body) {
    hooks.notify_desktop(title, body);
  };
  // The table asks `hooks` at each call, so has_tray may still change after the table is made.
  table.tray_available = [&hooks] { return hooks.tray_available(); };
  table.supports_current_desktop = [&hooks] { return hooks.supports_current_desktop(); };
  table.login_item_state = [&hooks] {
    const std::optional<bool> state = hooks.login_item_state();
    if (!state) return ui::LoginItemState::Unknown;
    return *state ? ui::LoginItemState::On : ui::LoginItemState::Off;
  };
  table.set_login_item = [&hooks](bool wanted) { return hooks.set_login_item(wanted); };
  table.system_reduce_motion = [&hooks] { return hooks.system_reduce_motion(); };
  table.system_dark_theme = [&hooks] { return hooks.system_dark_theme(); };
  table.request_quit = [&hooks] { hooks.request_quit(); };
  return table;
}

void show_notification(const std::string& title, const std::string& body) {
  platform::DesktopNotification notification{kAppName, std::string(kApplicationId), title, body, {}};
  // The icon is optional: without an image the notification is shown with its icon field left
  // empty.
  if (Result<RgbaImage> image = tray_icon_image()) notification.icon = std::move(*image);
  if (Result<void> shown = platform::show_desktop_notification(notification); !shown) {
    platform::log(platform::LogLevel::Warn, log_targets::kProgram, "notification: " + shown.error());
  }
}

}  // namespace tolvane::launcher
