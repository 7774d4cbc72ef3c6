#pragma once
// The program's own icon as the notification area shows it: on the tray icon and on a desktop
// notification.

#include "base/result.h"
#include "base/rgba_image.h"

namespace tolvane::launcher {

// The embedded tray icon, decoded.
Result<RgbaImage> tray_icon_image();

}  // namespace tolvane::launcher
