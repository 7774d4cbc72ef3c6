#pragma once
// The log targets of the program's own code.

#include <string_view>

namespace tolvane::launcher {

inline constexpr std::string_view kLogTarget = "tolvane";
inline constexpr std::string_view kLoggingLogTarget = "tolvane::logging";

}  // namespace tolvane::launcher
