/*
 * Runs a function on a detached thread that nobody can join, so the body must keep alive whatever
 * it uses.
 */
#include "native/runtime/worker.h"

#include <string>
#include <utility>

#include "native/log_targets.h"
#include "platform/thread.h"

namespace tolvane::native {

Result<void> start_worker(std::function<void()> body) {
  return platform::start_detached_thread(std::move(body), std::string(log_targets::kBackend),
                                         platform::kWorkerStackSize);
}

}  // namespace tolvane::native
