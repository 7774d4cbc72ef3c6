#pragma once
// The program's own icon as the notification area shows it: on the tray icon and on a desktop
// notification.

#include "base/result.h"
#include "platform/tray_icon.h"

namespace tolvane::launcher {

// The embedded tray icon, decoded.
Result<platform::TrayImage> tray_icon_image();

}  // namespace tolvane::launcher
