#pragma once
// What the program lends the UI: the tray's presence, the log-in item, the system's reduce-motion
// setting, desktop notifications and the program's end, in one object that lives for the whole
// run. Every operation is called on the main thread.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "platform/system_theme.h"
#include "ui/app/platform_hooks.h"

namespace tolvane::launcher {

// Start at log-in as the program's log-in item module provides it.
struct LoginItem {
  std::function<bool()> enabled;             // whether the program starts at log-in
  std::function<Result<void>(bool on)> set;  // turns it on or off; the error is for the user
};

// This system's log-in item: the Run value on Windows, the XDG autostart entry on Linux.
LoginItem system_login_item();

// Reads the system's wish for less animation; tests replace it.
using ReduceMotionReader = std::function<bool()>;

class PlatformHooks {
 public:
  PlatformHooks();
  // `theme` watches the system's dark or light look; without one the system states none.
  explicit PlatformHooks(LoginItem login_item, ReduceMotionReader reduce_motion = {},
                         std::shared_ptr<const platform::SystemThemeWatch> theme = {});

  // The window has no system frame, so the UI always draws its own.
  bool draws_window_frame() const { return true; }
  // Shows a desktop notification from a thread of its own and returns at once.
  void notify_desktop(std::string_view title, std::string_view body) const;
  bool tray_available() const { return has_tray; }
  // Windows cannot move a window to the current virtual desktop.
  bool supports_current_desktop() const { return false; }
  // Whether the program starts at log-in; none when no log-in item module was given.
  std::optional<bool> login_item_state() const;
  // The module's error text unchanged; an error when no module was given.
  Result<void> set_login_item(bool on) const;
  bool system_reduce_motion() const { return reduce_motion_(); }
  // True for the system's dark look, false for light; none without a preference.
  std::optional<bool> system_dark_theme() const { return theme_ ? theme_->dark() : std::nullopt; }
  void request_quit() { quit_requested = true; }

  bool has_tray = false;        // set by build_tray once the tray icon exists
  bool quit_requested = false;  // set by request_quit; the frame pump clears it into a Quit

 private:
  LoginItem login_item_;
  ReduceMotionReader reduce_motion_;
  std::shared_ptr<const platform::SystemThemeWatch> theme_;
};

// The UI's table of the same operations, each calling `hooks`, which must outlive it. A login
// item state that is not known reads as Unknown.
ui::PlatformHooks ui_platform_hooks(PlatformHooks& hooks);

// The body of a notification's thread: shows the notification with the application's name
// "Tolvane" and id "com.kesmark.tolvane"; a failure is logged as the warning "notification: {}".
void show_notification(const std::string& title, const std::string& body);

}  // namespace tolvane::launcher
