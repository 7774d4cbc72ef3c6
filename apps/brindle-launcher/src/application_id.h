#pragma once
// The program's desktop application id.

#include <string_view>

namespace tolvane::launcher {

// The window's X11 class and instance name, the tray item's and the notifications' id, and the
// folder of the settings file. Fixed here rather than read from the brand profile, whose app ids a
// repository catalog may replace: none of these may move with what a repository serves.
inline constexpr std::string_view kApplicationId = "com.kesmark.tolvane";

}  // namespace tolvane::launcher
