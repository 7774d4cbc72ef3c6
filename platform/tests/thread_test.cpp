/*
 * Runs bodies on detached threads and checks what they leave behind: a signal, the life of a
 * captured object, a log line, a panic description or a finished wait. Such a thread cannot be
 * joined, so the tests block on a Latch or on wait_for_detached_threads before they read shared
 * results. The log sink and the panic hook outlive a single test, so a test that installs one
 * takes it out again once its threads have reported.
 */
#include "platform/thread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/log.h"
#include "platform/panic.h"

namespace tolvane::platform {
namespace {

// Waits for a number of signals from other threads, with a generous bound for a loaded machine.
class Latch {
 public:
  // The count goes up, not down. Notifying under the lock keeps a waiter from returning, and its
  // test from destroying the Latch, before notify_all is done.
  void count_down() {
    std::lock_guard lock(mutex_);
    ++count_;
    changed_.notify_all();
  }
  // The count is never reset, so signals sent before the call are seen at once. False means that
  // 20 seconds passed with fewer than count signals.
  bool wait_for(int count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(20), [&] { return count_ >= count; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int count_ = 0;
};

TEST(DetachedThread, RunsItsBodyAndReleasesWhatItOwns) {
  Latch done;
  auto owned = std::make_shared<int>(7);
  // After the move into the body the closure is the only owner, so this weak pointer expires
  // exactly when the closure is destroyed.
  std::weak_ptr<int> watch = owned;
  ASSERT_TRUE(start_detached_thread([owned = std::move(owned), &done] { done.count_down(); }, "test"));
  // The signal comes from inside the body, so the closure may still exist here; the loop below
  // allows it 2000 times 5 ms, about 10 s.
  ASSERT_TRUE(done.wait_for(1));
  // The body is destroyed right after it returns, on the thread itself.
  for (int i = 0; i < 2000 && !watch.expired(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_TRUE(watch.expired());
}

TEST(DetachedThread, AnEscapingErrorIsLoggedAndTheProcessGoesOn) {
  struct Line {
    LogLevel level;
    std::string target;
    std::string message;
  };
  std::mutex mutex;
  std::vector<Line> lines;
  Latch logged;
  LogSink old = set_log_sink([&](LogLevel level, std::string_view target, std::string_view message) {
    {
      std::lock_guard lock(mutex);
      lines.push_back({level, std::string(target), std::string(message)});
    }
    // Signalled after the line is stored, so two signals mean that both lines can be read.
    logged.count_down();
  });
  ASSERT_TRUE(start_detached_thread([] { throw std::runtime_error("disk on fire"); }, "tolvane::worker"));
  // An int is no std::exception and has no what(), hence "unknown exception" below.
  ASSERT_TRUE(start_detached_thread([] { throw 42; }, "tolvane::worker"));
  const bool both = logged.wait_for(2);
  // Put back before the check of both can leave the test, because the sink refers to locals.
  set_log_sink(std::move(old));
  ASSERT_TRUE(both);
  std::lock_guard lock(mutex);
  std::vector<std::string> messages;
  for (const Line& line : lines) {
    EXPECT_EQ(line.level, LogLevel::Error);
    EXPECT_EQ(line.target, "tolvane::worker");
    messages.push_back(line.message);
  }
  // The two threads may log in either order.
  std::sort(messages.begin(), messages.end());
  EXPECT_EQ(messages, (std::vector<std::string>{"internal error: a thread of tolvane::worker: disk on fire",
                                                "internal error: a thread of tolvane::worker: unknown exception"}));
}

TEST(DetachedThread, AnInstalledPanicHookReceivesTheDescription) {
  std::mutex mutex;
  std::vector<std::string> descriptions;
  Latch reported;
  set_panic_hook([&](std::string_view description) {
    {
      std::lock_guard lock(mutex);
      descriptions.emplace_back(description);
    }
    reported.count_down();
  });
  ASSERT_TRUE(start_detached_thread([] { throw std::logic_error("bad state"); }, "tolvane::worker"));
  const bool done = reported.wait_for(1);
  set_panic_hook({});
  ASSERT_TRUE(done);
  std::lock_guard lock(mutex);
  // The hook gets the bare description, without the "internal error: " that the log line carries.
  EXPECT_EQ(descriptions, std::vector<std::string>{"a thread of tolvane::worker: bad state"});
}

TEST(DetachedThread, TheStackHoldsMoreThanTheDefaultOfWindows) {
  // 1.5 MiB of locals overflows the 1 MiB default stack of a Windows thread.
  Latch done;
  ASSERT_TRUE(start_detached_thread(
      [&done] {
        // The block is 1,572,864 bytes; volatile keeps the writes to both of its ends from being
        // optimised away.
        volatile char block[1536 * 1024];
        block[0] = 1;
        block[sizeof(block) - 1] = 2;
        done.count_down();
      },
      "test"));
  EXPECT_TRUE(done.wait_for(1));
}

TEST(DetachedThread, TheProgramCanWaitForEveryDetachedThreadToEnd) {
  std::mutex mutex;
  std::condition_variable changed;
  bool release = false;
  auto held = std::make_shared<int>(1);
  std::weak_ptr<int> watch = held;
  ASSERT_TRUE(start_detached_thread(
      [&, held = std::move(held)] {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return release; });
      },
      "test"));
  // The body still waits for release, so this wait has to run out and say so.
  EXPECT_FALSE(wait_for_detached_threads(std::chrono::milliseconds(50)));
  {
    std::lock_guard lock(mutex);
    release = true;
  }
  changed.notify_all();
  ASSERT_TRUE(wait_for_detached_threads(std::chrono::seconds(20)));
  // What the body held is gone by then: the exit handlers may destroy what it used.
  EXPECT_TRUE(watch.expired());
}

}  // namespace
}  // namespace tolvane::platform
