#pragma once
// The text of one log record, the same on standard error and in the log file:
// "[2024-05-01T09:30:00Z INFO  tolvane] message\n", continuation lines indented by four blanks.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/log.h"

namespace tolvane::launcher {

// The variable that switches colour codes: "always" on, "never" off; anything else (and unset)
// is automatic, which for the log's pipe means off.
inline constexpr const char* kLogStyleVariable = "TOLVANE_LOG_STYLE";
bool colour_from_style(std::optional<std::string_view> style);

// RFC 3339 in UTC with whole seconds and "Z".
std::string utc_timestamp(std::int64_t unix_seconds);

// One record; with `colour` the brackets and the level name carry terminal colour codes.
std::string format_log_record(std::int64_t unix_seconds, platform::LogLevel level, std::string_view target,
                              std::string_view message, bool colour);

}  // namespace tolvane::launcher
