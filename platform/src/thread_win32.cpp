#include <windows.h>

#include <memory>

#include "platform/thread.h"
#include "system_error.h"

namespace tolvane::platform {

namespace {

struct ThreadStart {
  std::function<void()> body;
  std::string log_target;
};

DWORD WINAPI thread_entry(LPVOID argument) {
  const std::unique_ptr<ThreadStart> start(static_cast<ThreadStart*>(argument));
  run_guarded(start->body, start->log_target);
  return 0;
}

}  // namespace

Result<void> start_detached_thread(std::function<void()> body, std::string log_target, std::size_t stack_size) {
  auto start = std::make_unique<ThreadStart>(ThreadStart{std::move(body), std::move(log_target)});
  // The size is the reserve, not only the first commit, so the stack really is this large.
  HANDLE thread = CreateThread(nullptr, stack_size, thread_entry, start.get(), STACK_SIZE_PARAM_IS_A_RESERVATION,
                               nullptr);
  if (thread == nullptr) return make_error(last_system_error_text());
  start.release();  // the thread owns it now
  CloseHandle(thread);
  return {};
}

}  // namespace tolvane::platform
