#include "platform/thread_exit.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace tolvane::platform {
namespace {

std::mutex cleaned_mutex;
std::multiset<int> cleaned;  // the values handed back, under cleaned_mutex

void clean(void* value) {
  auto* number = static_cast<int*>(value);
  {
    std::lock_guard lock(cleaned_mutex);
    cleaned.insert(*number);
  }
  delete number;
}

ThreadExitSlot& slot() {
  static ThreadExitSlot* const kSlot = new ThreadExitSlot(&clean);
  return *kSlot;
}

// Each thread's own value comes back once as it ends, the last one it set, and a thread that set
// none gives nothing back; the threads' values never mix.
TEST(ThreadExitSlot, HandsEachEndingThreadsOwnValueToTheCleanUp) {
  ASSERT_TRUE(slot().ok());
  {
    std::lock_guard lock(cleaned_mutex);
    cleaned.clear();
  }
  std::atomic<int> mixed{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < 16; ++i) {
    threads.emplace_back([i, &mixed] {
      if (slot().get() != nullptr) ++mixed;
      if (i % 4 == 3) return;  // sets nothing
      auto* first = new int(-1);
      slot().set(first);
      delete first;  // replaced below; set() does not clean up the old value
      slot().set(new int(i));
      std::this_thread::yield();
      if (*static_cast<int*>(slot().get()) != i) ++mixed;
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(mixed.load(), 0);
  std::multiset<int> expected;
  for (int i = 0; i < 16; ++i) {
    if (i % 4 != 3) expected.insert(i);
  }
  std::lock_guard lock(cleaned_mutex);
  EXPECT_EQ(cleaned, expected);
}

TEST(ThreadExitSlot, TheCallingThreadKeepsItsValueUntilItEnds) {
  int value = 7;
  slot().set(&value);
  EXPECT_EQ(slot().get(), &value);
  slot().set(nullptr);
  EXPECT_EQ(slot().get(), nullptr);
}

}  // namespace
}  // namespace tolvane::platform
