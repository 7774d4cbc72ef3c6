#include "platform/thread.h"

#include <exception>

#include "platform/log.h"

namespace tolvane::platform::detail {

void run_thread_body(const std::function<void()>& body, const std::string& log_target) noexcept {
  try {
    body();
  } catch (const std::exception& error) {
    try {
      log(LogLevel::Error, log_target, std::string("thread ended by an error: ") + error.what());
    } catch (...) {
    }
  } catch (...) {
    try {
      log(LogLevel::Error, log_target, "thread ended by an unknown error");
    } catch (...) {
    }
  }
}

}  // namespace tolvane::platform::detail
