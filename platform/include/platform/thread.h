#pragma once
// Detached worker threads with a chosen stack size. std::thread cannot set one; the backend's
// workers run deep parsers and the installer code on 2 MiB stacks on every system.

#include <cstddef>
#include <functional>
#include <string>

#include "base/result.h"

namespace tolvane::platform {

inline constexpr std::size_t kWorkerStackSize = 2 * 1024 * 1024;

// Starts `body` on a new unnamed thread with a stack of `stack_size` bytes and lets it go: the
// thread is never joined and its handle is released at once. Anything `body` throws is caught
// and logged at error level under `log_target` ("{target}: thread ended by an error: {what}"),
// so an escaping error never ends the process. When the system refuses to create the thread,
// `body` never runs and the system's error text comes back.
Result<void> start_detached_thread(std::function<void()> body, std::string log_target,
                                   std::size_t stack_size = kWorkerStackSize);

namespace detail {
// Runs a thread body with the catch-and-log rule above; shared by both systems' files.
void run_thread_body(const std::function<void()>& body, const std::string& log_target) noexcept;
}  // namespace detail

}  // namespace tolvane::platform
