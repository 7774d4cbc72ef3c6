#pragma once
// A value of each thread's own, handed to a clean-up function as its thread ends. A thread_local
// object with a destructor cannot do this job on Windows: MinGW-w64 may free a thread's
// thread_local storage before the destructors of the objects in it run, and they then read freed
// memory.
//
// | system  | how                                                                          |
// |---------|------------------------------------------------------------------------------|
// | Windows | a fiber-local storage index, whose callback gets the thread's entry as it ends |
// | Linux   | a pthread key, whose destructor gets the thread's value                       |

#include <cstdint>

namespace tolvane::platform {

class ThreadExitSlot {
 public:
  // `cleanup` gets a thread's value, when it is not null, as that thread ends. A slot serves the
  // whole process: keep it in a static that is never destroyed. The main thread's value, like a
  // static's, is left to the end of the process.
  explicit ThreadExitSlot(void (*cleanup)(void* value));
  ThreadExitSlot(const ThreadExitSlot&) = delete;
  ThreadExitSlot& operator=(const ThreadExitSlot&) = delete;

  // The calling thread's value; null until it sets one.
  void* get() const;
  // Replaces the calling thread's value; the old one is not cleaned up.
  void set(void* value);
  // False when the system had no slot left: get() then answers null and set() keeps nothing.
  bool ok() const { return ok_; }

 private:
  std::uintptr_t index_ = 0;
  void (*cleanup_)(void*);
  bool ok_ = false;
};

}  // namespace tolvane::platform
