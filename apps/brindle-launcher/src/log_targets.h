#pragma once
// The log targets of the launcher library and the program, each written here once.

#include <string_view>

namespace tolvane::launcher::log_targets {

inline constexpr std::string_view kProgram = "tolvane";           // start-up, the window, the tray and notifications
inline constexpr std::string_view kLogging = "tolvane::logging";  // the log facility itself
inline constexpr std::string_view kSettingsFile = "tolvane::settings_file";

}  // namespace tolvane::launcher::log_targets
