/*
 * Passes log lines to an installed sink, or to stderr while there is none. One mutex guards both
 * the sink and the calls to it.
 */
#include "platform/log.h"

#include <cstdio>
#include <mutex>
#include <string>
#include <utility>

namespace tolvane::platform {

namespace {

// The installed sink, written by set_log_sink (the tests, and the log facility at start-up); the
// mutex also keeps lines of different threads from interleaving.
std::mutex& sink_mutex() {
  static std::mutex mutex;
  return mutex;
}

// Built on first use, so logging also works while other files' static objects are being
// constructed.
LogSink& installed_sink() {
  static LogSink sink;
  return sink;
}

void write_to_stderr(LogLevel level, std::string_view target, std::string_view message) {
  std::string line;
  line.reserve(target.size() + message.size() + 16);
  line += log_level_name(level);
  line += ' ';
  line += target;
  line += ": ";
  line += message;
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

}  // namespace

std::string_view log_level_name(LogLevel level) {
  switch (level) {
    case LogLevel::Error:
      return "ERROR";
    case LogLevel::Warn:
      return "WARN";
    case LogLevel::Info:
      return "INFO";
    case LogLevel::Debug:
      return "DEBUG";
    case LogLevel::Trace:
      return "TRACE";
  }
  return "LOG";
}

// The sink runs with the mutex held, so it must not call log or set_log_sink: the mutex is not
// recursive.
void log(LogLevel level, std::string_view target, std::string_view message) {
  std::lock_guard lock(sink_mutex());
  const LogSink& sink = installed_sink();
  if (sink) {
    sink(level, target, message);
  } else {
    write_to_stderr(level, target, message);
  }
}

// Returns the previous sink so that the caller can put it back; an empty one restores stderr. Once
// this returns, no call into the old sink is still running.
LogSink set_log_sink(LogSink sink) {
  std::lock_guard lock(sink_mutex());
  return std::exchange(installed_sink(), std::move(sink));
}

}  // namespace tolvane::platform
