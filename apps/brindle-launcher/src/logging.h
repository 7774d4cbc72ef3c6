#pragma once
// The program's log: every record is echoed to standard error and, once the log file is open,
// appended to it; records made before that wait in a bounded buffer. The libraries log through
// platform/log.h, whose sink this facility becomes.

#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "logging_filter.h"
#include "platform/environment.h"
#include "platform/log.h"

namespace tolvane::launcher {

inline constexpr std::size_t kEarlyLineLimit = 512;
inline constexpr std::uint64_t kLogByteCap = 16ull * 1024 * 1024;

// Where the records go; one per process, shared by `main` and the LogPipe. Every field is behind
// `mutex`.
struct LoggerState {
  std::mutex mutex;
  std::unique_ptr<std::ofstream> file;   // the open log file, unbuffered
  std::vector<std::string> early_lines;  // records made before the file was opened
  std::uint64_t dropped_lines = 0;       // records that found `early_lines` full (saturating)
  std::uint64_t bytes_written = 0;       // record bytes appended to the file (saturating)
  std::uint64_t byte_cap = kLogByteCap;
  bool file_stopped = false;  // the file must receive nothing more (cap, write error, no file)
};

// The facility's only output.
struct LogPipe {
  std::shared_ptr<LoggerState> state;
  bool echo = true;  // copy every record to standard error
};

// Echoes, then buffers or appends one formatted record; always reports every byte written.
std::size_t log_pipe_write(const LogPipe& pipe, std::string_view bytes);
// Flushes standard error when echoing.
void log_pipe_flush(const LogPipe& pipe);
// Appends one text to the file under the byte cap; called with the state's mutex held.
void write_log_record(LoggerState& state, std::string_view text);
// No log file will come: drops the buffered lines and stops the file side for good.
void discard_early_log(LoggerState& state);

// The formatting front of the pipe: filter, clock and colour.
class LogFacility {
 public:
  using Clock = std::function<std::int64_t()>;  // whole Unix seconds
  LogFacility(LogFilter filter, LogPipe pipe, bool colour, Clock clock = {});

  bool enabled(platform::LogLevel level, std::string_view target) const;
  // Formats one record and writes it into the pipe with one write and one flush.
  void log(platform::LogLevel level, std::string_view target, std::string_view message) const;

 private:
  LogFilter filter_;
  LogPipe pipe_;
  bool colour_;
  Clock clock_;
};

// Makes the LoggerState and installs the facility as the process's log, with the filter and
// colour variables read through `environment` and the echo to standard error on. Null when a
// facility is already installed in this process. Directives that do not read are reported as a
// warning once the facility runs.
std::shared_ptr<LoggerState> install_logging(const platform::EnvironmentLookup& environment);

// The program's panic hook: logs "internal error: {description}" as an error of
// "tolvane::logging", or, when the installed filter leaves that out (or nothing is installed),
// writes "tolvane: internal error: {description}" to standard error.
void panic_hook(std::string_view description);

// The panic hook apart from the process's state: hands "internal error: {description}" to
// `log_error` when `facility` logs errors of "tolvane::logging", else writes
// "tolvane: internal error: {description}" and a line end through `write_stderr`.
using TextSink = std::function<void(std::string_view)>;
void report_internal_error(std::string_view description, const LogFacility* facility, const TextSink& log_error,
                           const TextSink& write_stderr);

}  // namespace tolvane::launcher
