#pragma once
// Platform hooks for window tests that answer from fields and record what they were asked to do.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ui/app/platform_hooks.h"

namespace tolvane::testsupport {

struct RecordingPlatform {
  bool tray = true;
  bool current_desktop = true;
  bool reduce_motion = false;
  std::optional<bool> system_dark;  // the system's look: none without a preference
  ui::LoginItemState login_item = ui::LoginItemState::Off;

  std::vector<std::pair<std::string, std::string>> notifications;  // title, body
  std::vector<bool> login_item_requests;
  int quit_requests = 0;

  // Hooks bound to this object, which must outlive them.
  ui::PlatformHooks hooks();
};

}  // namespace tolvane::testsupport
