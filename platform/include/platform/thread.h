#pragma once
// Detached worker threads with a chosen stack size. std::thread cannot set one; the backend's
// workers run deep parsers and the installer code on 2 MiB stacks on every system.

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace tolvane::platform {

inline constexpr std::size_t kWorkerStackSize = 2 * 1024 * 1024;

// Starts `body` on a new unnamed thread with a stack of `stack_size` bytes and lets it go: the
// thread is never joined and its handle is released at once. The body runs under run_guarded, so
// an escaping error ends only this thread. When the system refuses to create the thread, `body`
// never runs and the system's error text comes back.
Result<void> start_detached_thread(std::function<void()> body, std::string log_target,
                                   std::size_t stack_size = kWorkerStackSize);

// Waits up to `timeout` for every thread started by start_detached_thread to end; true when none
// runs any more. A program that must end through its exit handlers (leak checks, static
// destructors) waits here first, so that nothing it destroys is still in use.
bool wait_for_detached_threads(std::chrono::milliseconds timeout);

// Runs `body` and reports anything it throws as a panic (platform/panic.h) of a thread of
// `log_target`, so that the error ends only the thread that runs it. Every thread body of the
// program runs under it. False when the body ended by a panic, so that a thread others wait on
// can tell them.
bool run_guarded(const std::function<void()>& body, std::string_view log_target) noexcept;

}  // namespace tolvane::platform
