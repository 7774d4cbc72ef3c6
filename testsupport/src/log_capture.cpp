/*
 * Collects log lines in memory while an object lives, copying the text because the sink gets only
 * views; a mutex guards lines logged from other threads.
 */
#include "testsupport/log_capture.h"

namespace tolvane::testsupport {

LogCapture::LogCapture() {
  previous_ = platform::set_log_sink([this](platform::LogLevel level, std::string_view target, std::string_view text) {
    std::lock_guard lock(mutex_);
    lines_.push_back({level, std::string(target), std::string(text)});
  });
}

// Puts the earlier sink back, so nested captures must end in reverse order.
LogCapture::~LogCapture() { platform::set_log_sink(std::move(previous_)); }

std::vector<LoggedLine> LogCapture::lines() const {
  std::lock_guard lock(mutex_);
  return lines_;
}

std::vector<std::string> LogCapture::messages(std::string_view target) const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  for (const LoggedLine& line : lines_) {
    if (line.target == target) out.push_back(line.message);
  }
  return out;
}

}  // namespace tolvane::testsupport
