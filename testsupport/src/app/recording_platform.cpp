/*
 * Builds UI hooks over one recorder object, which must outlive them because they capture `this`;
 * state queries read its fields at call time, so a test can change an answer midway.
 */
#include "testsupport/recording_platform.h"

namespace tolvane::testsupport {

ui::PlatformHooks RecordingPlatform::hooks() {
  ui::PlatformHooks hooks;
  hooks.draws_window_frame = [] { return true; };
  hooks.notify_desktop = [this](const std::string& title, const std::string& body) {
    notifications.emplace_back(title, body);
  };
  hooks.tray_available = [this] { return tray; };
  hooks.supports_current_desktop = [this] { return current_desktop; };
  hooks.login_item_state = [this] { return login_item; };
  hooks.set_login_item = [this](bool wanted) -> Result<void> {
    login_item_requests.push_back(wanted);
    // The stored state follows the request, so a later login_item_state call reports On after true
    // and Off after false.
    login_item = wanted ? ui::LoginItemState::On : ui::LoginItemState::Off;
    return {};
  };
  hooks.system_reduce_motion = [this] { return reduce_motion; };
  hooks.system_dark_theme = [this] { return system_dark; };
  hooks.request_quit = [this] { ++quit_requests; };
  return hooks;
}

}  // namespace tolvane::testsupport
