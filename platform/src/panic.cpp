#include "platform/panic.h"

#include <exception>
#include <memory>
#include <mutex>

#include "platform/log.h"

namespace tolvane::platform {

namespace {

// The installed hook, written by set_panic_hook (the program's start-up, and tests).
std::mutex& hook_mutex() {
  static std::mutex mutex;
  return mutex;
}

std::shared_ptr<const PanicHook>& installed_hook() {
  static std::shared_ptr<const PanicHook> hook;
  return hook;
}

}  // namespace

void set_panic_hook(PanicHook hook) {
  auto next = hook ? std::make_shared<const PanicHook>(std::move(hook)) : nullptr;
  std::lock_guard lock(hook_mutex());
  installed_hook() = std::move(next);
}

void report_panic(std::string_view description, std::string_view log_target) noexcept {
  try {
    std::shared_ptr<const PanicHook> hook;
    {
      std::lock_guard lock(hook_mutex());
      hook = installed_hook();
    }
    // Called without the lock: the hook logs, and logging may report a panic of its own.
    if (hook) {
      (*hook)(description);
    } else {
      log(LogLevel::Error, log_target, "internal error: " + std::string(description));
    }
  } catch (...) {
    // Nothing is left to report a failing report to.
  }
}

std::string describe_current_exception(std::string_view where) {
  std::string what = "unknown exception";
  try {
    if (std::exception_ptr current = std::current_exception()) std::rethrow_exception(current);
  } catch (const std::exception& error) {
    what = error.what();
  } catch (...) {
  }
  return std::string(where) + ": " + what;
}

}  // namespace tolvane::platform
