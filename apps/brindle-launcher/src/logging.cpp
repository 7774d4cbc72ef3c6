/*
 * Filters and formats the process's log records, then sends them to standard error and to a shared
 * LoggerState. install_logging makes the facility the sink of platform::log; from then on a record
 * passes through LogFacility::log into log_pipe_write, which echoes it and then buffers it or
 * hands it to write_log_record. Buffering lasts until the state gets a file or its stop flag is
 * set. The state's mutex guards that choice, while a second mutex guards the pointer to the
 * installed facility.
 */
#include "logging.h"

#include <chrono>
#include <cstdio>
#include <limits>
#include <utility>

#include "base/ascii.h"
#include "base/trim.h"
#include "base/utf8.h"
#include "log_targets.h"
#include "logging_format.h"

namespace tolvane::launcher {

namespace {

// Compares against max - b because a + b itself would wrap: at a = max and b = 1 the result stays
// max instead of becoming 0.
std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

void write_stderr(std::string_view bytes) {
  std::fwrite(bytes.data(), 1, bytes.size(), stderr);
  std::fflush(stderr);
}

std::int64_t system_seconds() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  return std::chrono::duration_cast<std::chrono::seconds>(now).count();
}

// The facility the process log feeds, set once by install_logging and never freed, so that a
// panic on any thread can still ask it.
std::mutex& installed_mutex() {
  static std::mutex mutex;
  return mutex;
}

// Returns the pointer by reference so that install_logging can assign it; hold installed_mutex
// while reading or writing it.
const LogFacility*& installed_facility() {
  static const LogFacility* facility = nullptr;
  return facility;
}

}  // namespace

std::size_t log_pipe_write(const LogPipe& pipe, std::string_view bytes) {
  // The echo comes before the state is looked at, so a pipe without a state still writes to
  // standard error.
  if (pipe.echo) std::fwrite(bytes.data(), 1, bytes.size(), stderr);
  if (!pipe.state) return bytes.size();
  LoggerState& state = *pipe.state;
  // std::mutex is not poisoned by a thread that ended while holding it, so logging goes on.
  std::lock_guard lock(state.mutex);
  const std::string text = to_valid_utf8(bytes);
  // A stopped file also takes this branch, where write_log_record discards the text; otherwise
  // records would pile up in early_lines with nothing to empty it.
  if (state.file || state.file_stopped) {
    write_log_record(state, text);
  } else if (state.early_lines.size() >= kEarlyLineLimit) {
    state.dropped_lines = saturating_add(state.dropped_lines, 1);
  } else {
    state.early_lines.push_back(text);
  }
  return bytes.size();
}

void log_pipe_flush(const LogPipe& pipe) {
  if (pipe.echo) std::fflush(stderr);
}

void write_log_record(LoggerState& state, std::string_view text) {
  if (state.file_stopped || !state.file) return;
  const std::uint64_t total = saturating_add(state.bytes_written, text.size());
  std::string notice;
  // With a cap of 100 and 90 bytes written, a 10-byte record still fits; an 11-byte one makes 101,
  // so the notice is written in its place and the file side stops. `notice` is declared outside
  // this block because `text` views it until the write below. Its own length isn't added to
  // bytes_written.
  if (total > state.byte_cap) {
    state.file_stopped = true;
    notice = "log file reached " + std::to_string(state.byte_cap) + " bytes; later records go to standard error only\n";
    text = notice;
  } else {
    state.bytes_written = total;
  }
  state.file->write(text.data(), static_cast<std::streamsize>(text.size()));
  // A failed write closes the file and sets the flag as well, so that later records aren't taken
  // for early ones and buffered.
  if (!*state.file) {
    state.file.reset();
    state.file_stopped = true;
  }
}

void discard_early_log(LoggerState& state) {
  std::lock_guard lock(state.mutex);
  state.early_lines.clear();
  state.dropped_lines = 0;
  state.file_stopped = true;
}

LogFacility::LogFacility(LogFilter filter, LogPipe pipe, bool colour, Clock clock)
    : filter_(std::move(filter)),
      pipe_(std::move(pipe)),
      colour_(colour),
      clock_(clock ? std::move(clock) : system_seconds) {}

bool LogFacility::enabled(platform::LogLevel level, std::string_view target) const {
  return filter_.enabled(level, target);
}

void LogFacility::log(platform::LogLevel level, std::string_view target, std::string_view message) const {
  // Tested before the clock is read, so a record that is filtered out costs no formatting.
  if (!enabled(level, target)) return;
  const std::string record = format_log_record(clock_(), level, target, message, colour_);
  log_pipe_write(pipe_, record);
  log_pipe_flush(pipe_);
}

std::shared_ptr<LoggerState> install_logging(const platform::EnvironmentLookup& environment) {
  std::lock_guard lock(installed_mutex());
  if (installed_facility() != nullptr) return nullptr;
  const std::optional<std::string> directives = environment(kLogFilterVariable);
  const std::optional<std::string> style = environment(kLogStyleVariable);
  std::vector<std::string> rejected;
  // Rejected directives are only collected here, since no sink is set yet that could report them.
  LogFilter filter = LogFilter::parse(directives ? *directives : std::string(kDefaultLogFilter), &rejected);
  auto state = std::make_shared<LoggerState>();
  const auto* facility =
      new LogFacility(std::move(filter), LogPipe{state, true},
                      colour_from_style(style ? std::optional<std::string_view>(*style) : std::nullopt));
  // Set while the lock from the top is held, so two threads calling at once can't both install a
  // facility.
  installed_facility() = facility;
  // platform::log serialises its calls, so records of all threads reach the pipe whole and in order.
  platform::set_log_sink([facility](platform::LogLevel level, std::string_view target, std::string_view message) {
    facility->log(level, target, message);
  });
  for (const std::string& item : rejected) {
    platform::log(platform::LogLevel::Warn, log_targets::kLogging, "ignored the log directive \"" + item + "\"");
  }
  return state;
}

void report_internal_error(std::string_view description, const LogFacility* facility, const TextSink& log_error,
                           const TextSink& write_stderr) {
  const std::string message = "internal error: " + std::string(description);
  // An error the filter leaves out would vanish in the sink, so it goes to `write_stderr` instead.
  if (facility != nullptr && facility->enabled(platform::LogLevel::Error, log_targets::kLogging)) {
    log_error(message);
    return;
  }
  write_stderr("tolvane: " + message + "\n");
}

void panic_hook(std::string_view description) {
  const LogFacility* facility = nullptr;
  {
    // The lock covers only the copying of the pointer and is released before anything is logged;
    // the pointer stays valid because the facility is never freed.
    std::lock_guard lock(installed_mutex());
    facility = installed_facility();
  }
  // Through the process log, which keeps the records of all threads whole.
  report_internal_error(
      description, facility,
      [](std::string_view message) { platform::log(platform::LogLevel::Error, log_targets::kLogging, message); },
      write_stderr);
}

}  // namespace tolvane::launcher
