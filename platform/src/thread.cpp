/*
 * Counts the detached threads that are still running, so that a caller can wait for them with a
 * time limit, and runs thread bodies so that no exception leaves them. The count must rise before
 * a thread is created and fall once when it ends or fails to start.
 */
#include "platform/thread.h"

#include <condition_variable>
#include <cstddef>
#include <mutex>

#include "detached_threads.h"
#include "platform/panic.h"

namespace tolvane::platform {

namespace {

struct DetachedThreads {
  std::mutex mutex;
  std::condition_variable ended;
  std::size_t running = 0;
};

// Never destroyed: a detached thread may still end while the process runs its exit handlers.
DetachedThreads& detached_threads() {
  static auto* threads = new DetachedThreads;
  return *threads;
}

}  // namespace

void detached_thread_starting() {
  DetachedThreads& threads = detached_threads();
  std::lock_guard lock(threads.mutex);
  ++threads.running;
}

void detached_thread_ended() {
  DetachedThreads& threads = detached_threads();
  {
    std::lock_guard lock(threads.mutex);
    --threads.running;
  }
  threads.ended.notify_all();
}

// True when the count reached 0 within the time limit, at once if it already was; false leaves the
// threads running.
bool wait_for_detached_threads(std::chrono::milliseconds timeout) {
  DetachedThreads& threads = detached_threads();
  std::unique_lock lock(threads.mutex);
  return threads.ended.wait_for(lock, timeout, [&] { return threads.running == 0; });
}

bool run_guarded(const std::function<void()>& body, std::string_view log_target) noexcept {
  try {
    body();
    return true;
  } catch (...) {
    std::string description;
    // Describing can itself throw, for instance when memory is short; the panic is then reported
    // with an empty description.
    try {
      description = describe_current_exception("a thread of " + std::string(log_target));
    } catch (...) {
    }
    report_panic(description, log_target);
  }
  return false;
}

}  // namespace tolvane::platform
