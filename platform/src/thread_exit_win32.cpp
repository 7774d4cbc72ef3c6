/*
 * Keeps one pointer per thread and hands it to a cleanup function when the thread ends, on top of
 * fiber-local storage. The first set on a thread allocates an entry that holds the value and the
 * cleanup function; later ones change the value in place, and the callback at thread end frees the
 * entry.
 */
#include <windows.h>

#include "platform/thread_exit.h"

namespace tolvane::platform {
namespace {

// What a thread keeps in its fiber-local slot: the callback gets only this pointer.
struct Entry {
  void (*cleanup)(void*);
  void* value;
};

void NTAPI on_thread_end(void* data) {
  auto* entry = static_cast<Entry*>(data);
  if (entry == nullptr) return;
  if (entry->value != nullptr) entry->cleanup(entry->value);
  delete entry;
}

}  // namespace

ThreadExitSlot::ThreadExitSlot(void (*cleanup)(void*)) : cleanup_(cleanup) {
  const DWORD index = FlsAlloc(&on_thread_end);
  ok_ = index != FLS_OUT_OF_INDEXES;
  index_ = index;
}

void* ThreadExitSlot::get() const {
  if (!ok_) return nullptr;
  const auto* entry = static_cast<const Entry*>(FlsGetValue(static_cast<DWORD>(index_)));
  return entry != nullptr ? entry->value : nullptr;
}

void ThreadExitSlot::set(void* value) {
  if (!ok_) return;
  auto* entry = static_cast<Entry*>(FlsGetValue(static_cast<DWORD>(index_)));
  if (entry == nullptr) {
    entry = new Entry{cleanup_, value};
    // An entry that was not stored would never reach the callback that frees it.
    if (FlsSetValue(static_cast<DWORD>(index_), entry) == 0) delete entry;
    return;
  }
  entry->value = value;
}

}  // namespace tolvane::platform
