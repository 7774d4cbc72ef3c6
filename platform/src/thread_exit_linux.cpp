/*
 * Keeps one pointer per thread under a pthread key, whose cleanup runs at thread end for values
 * that aren't null; if no key could be made, set does nothing and get returns null.
 */
#include <pthread.h>

#include "platform/thread_exit.h"

namespace tolvane::platform {

ThreadExitSlot::ThreadExitSlot(void (*cleanup)(void*)) : cleanup_(cleanup) {
  pthread_key_t key{};
  ok_ = pthread_key_create(&key, cleanup_) == 0;
  index_ = key;
}

void* ThreadExitSlot::get() const { return ok_ ? pthread_getspecific(static_cast<pthread_key_t>(index_)) : nullptr; }

void ThreadExitSlot::set(void* value) {
  if (ok_) pthread_setspecific(static_cast<pthread_key_t>(index_), value);
}

}  // namespace tolvane::platform
