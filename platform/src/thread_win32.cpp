#include <windows.h>

#include <memory>

#include "detached_threads.h"
#include "platform/thread.h"
#include "system_error.h"

namespace tolvane::platform {

namespace {

struct ThreadStart {
  std::function<void()> body;
  std::string log_target;
};

DWORD WINAPI thread_entry(LPVOID argument) {
  std::unique_ptr<ThreadStart> start(static_cast<ThreadStart*>(argument));
  run_guarded(start->body, start->log_target);
  start.reset();
  detached_thread_ended();
  return 0;
}

}  // namespace

Result<void> start_detached_thread(std::function<void()> body, std::string log_target, std::size_t stack_size) {
  auto start = std::make_unique<ThreadStart>(ThreadStart{std::move(body), std::move(log_target)});
  // The size is the reserve, not only the first commit, so the stack really is this large.
  detached_thread_starting();
  HANDLE thread =
      CreateThread(nullptr, stack_size, thread_entry, start.get(), STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  if (thread == nullptr) {
    const std::string error = last_system_error_text();
    detached_thread_ended();
    return make_error(error);
  }
  start.release();  // the thread owns it now
  CloseHandle(thread);
  return {};
}

}  // namespace tolvane::platform
