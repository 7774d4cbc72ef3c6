#include "platform/thread.h"

#include "platform/panic.h"

namespace tolvane::platform {

void run_guarded(const std::function<void()>& body, std::string_view log_target) noexcept {
  try {
    body();
  } catch (...) {
    std::string description;
    try {
      description = describe_current_exception("a thread of " + std::string(log_target));
    } catch (...) {
    }
    report_panic(description, log_target);
  }
}

}  // namespace tolvane::platform
