#pragma once
// The checks both tray icon implementations make before they touch the desktop.

#include <string>

#include "platform/tray_icon.h"

namespace tolvane::platform {

// Why `setup` cannot make an icon, or empty when it can.
std::string tray_setup_problem(const TrayIconSetup& setup);

}  // namespace tolvane::platform
