#pragma once
// The worker threads the engine's jobs run on.

#include <functional>

#include "base/result.h"

namespace tolvane::native {

// Runs `body` on a detached worker thread with a 2 MiB stack. What escapes the body is logged,
// never fatal. The error is the system's text when no thread can be made; `body` then never runs.
Result<void> start_worker(std::function<void()> body);

}  // namespace tolvane::native
