#pragma once
// Desktop notifications: a short message that the desktop shows outside the program's window.
//
// | system  | how                                                                             |
// |---------|---------------------------------------------------------------------------------|
// | Windows | a Shell_NotifyIconW balloon on the program's tray icon while it has one; else   |
// |         | on an icon of the call's own with `icon`, removed once the message has gone     |
// | Linux   | org.freedesktop.Notifications.Notify on the session bus, with the application   |
// |         | id as the "desktop-entry" hint                                                  |

#include <string>

#include "base/result.h"
#include "base/rgba_image.h"

namespace tolvane::platform {

struct DesktopNotification {
  std::string app_name;  // who sends it, as the desktop shows it
  std::string app_id;    // the desktop's application id (Linux: the desktop entry's name)
  std::string summary;
  std::string body;
  RgbaImage icon;  // the program's icon, for a message sent while it has no tray icon (Windows)
};

// Shows the notification with the desktop's own time-out, icon and sound. Blocks until the
// desktop has taken it (on Windows until the message has been shown and has gone), so it belongs
// on a thread of its own. The error is the desktop's or the system's text.
Result<void> show_desktop_notification(const DesktopNotification& notification);

}  // namespace tolvane::platform
