#pragma once
// Collects the process log's lines while it lives, for tests that check what was logged.

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/log.h"

namespace tolvane::testsupport {

struct LoggedLine {
  platform::LogLevel level;
  std::string target;
  std::string message;
};

class LogCapture {
 public:
  LogCapture();   // takes over the log
  ~LogCapture();  // hands it back
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<LoggedLine> lines() const;
  // The messages logged under `target`, in order.
  std::vector<std::string> messages(std::string_view target) const;

 private:
  mutable std::mutex mutex_;
  std::vector<LoggedLine> lines_;
  platform::LogSink previous_;
};

}  // namespace tolvane::testsupport
