#pragma once
// The log targets of the program's own modules.

#include <string_view>

namespace tolvane::launcher {

inline constexpr std::string_view kLogTarget = "tolvane";
inline constexpr std::string_view kLoggingLogTarget = "tolvane::logging";
inline constexpr std::string_view kSettingsFileLogTarget = "tolvane::settings_file";
// The backend's target, under which start-up reports what the backend assembly met.
inline constexpr std::string_view kBackendLogTarget = "brindle_launcher_native::backend";

}  // namespace tolvane::launcher
