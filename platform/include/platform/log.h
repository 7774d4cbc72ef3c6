#pragma once
// The process's log: one line per call, to standard error until a sink takes over.

#include <functional>
#include <string_view>

namespace tolvane::platform {

enum class LogLevel { Error, Warn, Info, Debug, Trace };

// "ERROR", "WARN", "INFO", "DEBUG", "TRACE".
std::string_view log_level_name(LogLevel level);

// Receives every logged line. Calls are serialised; a sink must not log itself.
using LogSink = std::function<void(LogLevel level, std::string_view target, std::string_view message)>;

// Logs one message under a target, a module path such as "brindle_launcher_native::backend".
void log(LogLevel level, std::string_view target, std::string_view message);

// Sends every later line to `sink` (an empty function restores standard error) and returns the
// sink that was installed before. No line reaches the old sink once this returns.
LogSink set_log_sink(LogSink sink);

}  // namespace tolvane::platform
