/*
 * Joins desktop notifications, the log-in item and the reduced-motion setting to the platform's
 * calls. notify_desktop starts a detached thread that runs show_notification; the log-in calls go
 * to functions held in login_item_, either of which may be empty. A notification that fails is
 * logged and not reported to the caller.
 */
#include "platform_hooks.h"

#include "log_targets.h"
#include "platform/desktop_notification.h"
#include "platform/log.h"
#include "platform/reduce_motion.h"
#include "platform/thread.h"

namespace tolvane::launcher {

namespace {

constexpr const char* kAppName = "Tolvane";
constexpr const char* kAppId = "com.kesmark.tolvane";

}  // namespace

PlatformHooks::PlatformHooks() : PlatformHooks(LoginItem{}) {}

PlatformHooks::PlatformHooks(LoginItem login_item, ReduceMotionReader reduce_motion)
    : login_item_(std::move(login_item)), reduce_motion_(std::move(reduce_motion)) {
  if (!reduce_motion_) reduce_motion_ = platform::system_reduce_motion;
}

void PlatformHooks::notify_desktop(std::string_view title, std::string_view body) const {
  // The views may end before the thread runs, so it owns copies of both texts. It doesn't capture
  // `this`, so it may outlive the hooks.
  Result<void> started = platform::start_detached_thread(
      [title = std::string(title), body = std::string(body)] { show_notification(title, body); },
      std::string(kLogTarget));
  if (!started) platform::log(platform::LogLevel::Warn, kLogTarget, "notification: " + started.error());
}

std::optional<bool> PlatformHooks::login_item_state() const {
  // No value means the state can't be asked for, which differs from a log-in item that is off.
  if (!login_item_.enabled) return std::nullopt;
  return login_item_.enabled();
}

Result<void> PlatformHooks::set_login_item(bool on) const {
  if (!login_item_.set) return make_error("starting at log-in isn't available");
  return login_item_.set(on);
}

void show_notification(const std::string& title, const std::string& body) {
  const platform::DesktopNotification notification{kAppName, kAppId, title, body};
  if (Result<void> shown = platform::show_desktop_notification(notification); !shown) {
    platform::log(platform::LogLevel::Warn, kLogTarget, "notification: " + shown.error());
  }
}

}  // namespace tolvane::launcher
