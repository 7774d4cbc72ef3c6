/*
 * Exercises the queue that carries backend events to the window: a push stores an event and calls
 * the repaint callback, and a take empties the queue in push order. The single-threaded tests pin
 * down payloads, the number of callbacks and where the callback runs. The last one sets several
 * pushers against a taker that never pauses.
 */
#include "native/runtime/backend_events.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace tolvane::native {
namespace {

// The counter is captured by reference, so it has to be declared before the queue and outlive it.
// It is atomic because pushes from several threads can run the callback at the same time.
std::shared_ptr<const EventQueue::Repaint> counting(std::atomic<int>& count) {
  return std::make_shared<const EventQueue::Repaint>([&count] { ++count; });
}

// The leading false marks the notice as not being an error.
event::Notice note(std::string message, std::string app_id) { return {false, std::move(message), std::move(app_id)}; }

TEST(EventQueue, EmptyTakeLeavesTheQueueUsable) {
  std::atomic<int> repaints = 0;
  EventQueue queue(counting(repaints));
  EXPECT_TRUE(take_events(queue).empty());
  push_backend_event(queue, event::RefreshStarted{});
  const auto taken = take_events(queue);
  ASSERT_EQ(taken.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<event::RefreshStarted>(taken[0]));
  EXPECT_TRUE(take_events(queue).empty());
  // One push means one repaint; the three takes, two of them empty, add none.
  EXPECT_EQ(repaints, 1);
}

TEST(EventQueue, OneThreadsEventsArriveInPushOrderWithTheirPayloads) {
  std::atomic<int> repaints = 0;
  EventQueue queue(counting(repaints));
  model::Release release;
  release.tag = "v1.2.0";
  push_backend_event(queue, event::AppCheck{CheckFound{release}, "photo", true});
  push_backend_event(queue, event::AppCheck{CheckNotAvailable{"secure connections aren't available"}, "photo", false});
  // These bytes aren't valid UTF-8, so the picture has to travel as raw bytes.
  push_screenshot_event(queue, "photo", "main", Result<std::string>(std::string("\xFF\xD8\xFF")));
  push_screenshot_event(queue, "photo", "second", make_error("photo.example answered HTTP 500"));
  const auto taken = take_events(queue);
  ASSERT_EQ(taken.size(), 4u);
  EXPECT_EQ(repaints, 4);

  // std::get throws if the event is of another kind, so these reads check the order as well as the
  // content.
  const auto& found = std::get<event::AppCheck>(taken[0]);
  EXPECT_EQ(found.outcome, CheckOutcome(CheckFound{release}));
  EXPECT_TRUE(found.from_release_source);
  const auto& missing = std::get<event::AppCheck>(taken[1]);
  EXPECT_EQ(std::get<CheckNotAvailable>(missing.outcome).reason, "secure connections aren't available");
  const auto& picture = std::get<event::Screenshot>(taken[2]);
  EXPECT_EQ(picture.picture, "main");
  ASSERT_TRUE(picture.result.ok());
  EXPECT_EQ(*picture.result, "\xFF\xD8\xFF");
  const auto& failed = std::get<event::Screenshot>(taken[3]);
  ASSERT_FALSE(failed.result.ok());
  EXPECT_EQ(failed.result.error(), "photo.example answered HTTP 500");
}

// The window may take the queue from inside its wake-up; that only works when the callback runs
// after the queue's lock is released.
TEST(EventQueue, RepaintRunsOutsideTheLock) {
  // The callback needs the queue and the queue needs the callback at construction. The pointer
  // breaks that circle and must be set before the first push.
  EventQueue* self = nullptr;
  std::vector<BackendEvent> seen;
  auto repaint = std::make_shared<const EventQueue::Repaint>([&] {
    for (auto& item : self->take()) seen.push_back(std::move(item));
  });
  EventQueue queue(repaint);
  self = &queue;
  push_backend_event(queue, note("one", "a"));
  push_backend_event(queue, note("two", "a"));
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(std::get<event::Notice>(seen[1]).message, "two");
}

TEST(EventQueue, NoRepaintCallbackIsAllowed) {
  EventQueue queue(nullptr);
  push_backend_event(queue, event::LauncherUpdateFinished{});
  EXPECT_EQ(take_events(queue).size(), 1u);
}

// Pushers on several threads while the window keeps taking: every event arrives exactly once,
// and each thread's events keep their order.
TEST(EventQueue, ConcurrentPushesAreNeitherLostNorDuplicated) {
  constexpr int kThreads = 4;
  constexpr int kPerThread = 2000;
  std::atomic<int> repaints = 0;
  EventQueue queue(counting(repaints));
  std::atomic<bool> done = false;
  // Only the taker touches this until it is joined, and only the main thread afterwards, so it
  // needs no lock.
  std::vector<BackendEvent> all;
  std::thread taker([&] {
    while (!done) {
      for (auto& item : take_events(queue)) all.push_back(std::move(item));
    }
  });
  std::vector<std::thread> pushers;
  for (int t = 0; t < kThreads; ++t) {
    pushers.emplace_back([&queue, t] {
      for (int i = 0; i < kPerThread; ++i) push_backend_event(queue, note(std::to_string(i), std::to_string(t)));
    });
  }
  for (auto& pusher : pushers) pusher.join();
  // Set only once the pushers have ended. Events that arrived after the taker's last round are
  // collected by the take that follows its join.
  done = true;
  taker.join();
  for (auto& item : take_events(queue)) all.push_back(std::move(item));

  ASSERT_EQ(all.size(), static_cast<std::size_t>(kThreads * kPerThread));
  EXPECT_EQ(repaints, kThreads * kPerThread);
  // Holds the next number expected from each thread: app_id carries the thread and message its
  // counter. A lost, repeated or swapped event breaks the run from 0 to 1999 for that thread.
  std::vector<int> next(kThreads, 0);
  for (const auto& item : all) {
    const auto& notice = std::get<event::Notice>(item);
    const int thread = std::stoi(notice.app_id);
    EXPECT_EQ(std::stoi(notice.message), next[thread]++);
  }
}

}  // namespace
}  // namespace tolvane::native
