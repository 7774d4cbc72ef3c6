#pragma once
// The checks both tray icon implementations make before they touch the desktop.

#include <string>

#include "platform/tray_icon.h"

namespace tolvane::platform {

// Why `spec` cannot make an icon, or empty when it can.
std::string tray_spec_problem(const TrayIconSpec& spec);

}  // namespace tolvane::platform
