/*
 * Starts a detached pthread with a chosen stack size. The body and log target travel to it in a
 * heap object that the starter owns until creation succeeds and the thread afterwards, and each
 * counted start is matched by one call that marks the end.
 */
#include <pthread.h>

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

extern "C" void* thread_entry(void* argument) {
  std::unique_ptr<ThreadStart> start(static_cast<ThreadStart*>(argument));
  run_guarded(start->body, start->log_target);
  // The body and what it captured are destroyed before the thread counts as ended, so a waiter
  // doesn't get ahead of their destructors.
  start.reset();
  detached_thread_ended();
  return nullptr;
}

}  // namespace

Result<void> start_detached_thread(std::function<void()> body, std::string log_target, std::size_t stack_size) {
  auto start = std::make_unique<ThreadStart>(ThreadStart{std::move(body), std::move(log_target)});
  pthread_attr_t attributes;
  if (const int error = pthread_attr_init(&attributes); error != 0)
    return make_error(system_error_text(static_cast<unsigned long>(error)));
  int error = pthread_attr_setstacksize(&attributes, stack_size);
  if (error == 0) error = pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
  pthread_t thread;
  // Counted before creation: a short thread could otherwise report its end before its start.
  detached_thread_starting();
  if (error == 0) error = pthread_create(&thread, &attributes, thread_entry, start.get());
  pthread_attr_destroy(&attributes);
  if (error != 0) {
    detached_thread_ended();
    return make_error(system_error_text(static_cast<unsigned long>(error)));
  }
  start.release();  // the thread owns it now
  return {};
}

}  // namespace tolvane::platform
