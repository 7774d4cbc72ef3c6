#pragma once
// What the program lends the window of the operating system: desktop notifications, the tray, the
// log-in item, the motion preference and the way out. The program fills every member; tests hand
// in their own.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "base/result.h"

namespace tolvane::ui {

// Whether the launcher starts when the user logs in; Unknown when the system gave no answer.
enum class LoginItemState : std::uint8_t { On, Off, Unknown };

struct PlatformHooks {
  std::function<bool()> draws_window_frame;  // the window draws its own border and resize zones
  // Shows one desktop notification; returns at once.
  std::function<void(const std::string& title, const std::string& body)> notify_desktop;
  std::function<bool()> tray_available;
  std::function<bool()> supports_current_desktop;  // the window can be shown on the current desktop
  std::function<LoginItemState()> login_item_state;
  std::function<Result<void>(bool wanted)> set_login_item;
  std::function<bool()> system_reduce_motion;  // the user asked the system for less motion
  // The system's look, true dark and false light; none without a preference. Cheap: every frame.
  std::function<std::optional<bool>()> system_dark_theme;
  std::function<void()> request_quit;  // the window loop ends on its next turn
};

}  // namespace tolvane::ui
