/*
 * Checks how other threads wake the UI and how the pending work is boiled down once it runs. Wakes
 * go through a ContextSlot to a channel and, while a window is set, to its repaint request;
 * RunContext merges repaint requests into one due time. sync_tray and instance_action turn queued
 * instance requests and the UI's own quit flag into window actions. The last test reads the port
 * and the adapter preference through a made-up environment lookup.
 */
#include "wake.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "frame_pump.h"
#include "program_parts.h"

namespace tolvane::launcher {
namespace {

using namespace std::chrono_literals;

class CountingTarget final : public RepaintTarget {
 public:
  void request_repaint() override { ++requests; }
  std::atomic<int> requests{0};
};

// Four threads with 25 calls each make 100 wakes, yet the channel holds one: the first receive
// finds it, the second finds nothing.
TEST(WakeUi, AHundredWakeUpsFromWorkersLeaveOne) {
  auto [sender, receiver] = make_wake_channel();
  ContextSlot slot(std::move(sender));
  std::vector<std::thread> workers;
  for (int i = 0; i < 4; ++i) {
    workers.emplace_back([&slot] {
      for (int j = 0; j < 25; ++j) wake_ui(slot);
    });
  }
  // Joined before receiving, so no late wake can refill the channel between the two checks; the
  // threads also hold a reference to slot.
  for (std::thread& worker : workers) worker.join();
  EXPECT_TRUE(receiver.try_receive().has_value());
  EXPECT_FALSE(receiver.try_receive().has_value());
}

TEST(WakeUi, TheOpenWindowIsAskedToRepaintUntilTheSlotIsEmptied) {
  auto [sender, receiver] = make_wake_channel();
  ContextSlot slot(std::move(sender));
  auto window = std::make_shared<CountingTarget>();
  set_shared_context(slot, window);
  wake_ui(slot);
  wake_ui(slot);
  // Emptying the slot stops requests to the window, so the third wake leaves its count at 2. The
  // test's own pointer keeps the window alive for that check.
  set_shared_context(slot, nullptr);
  wake_ui(slot);
  EXPECT_EQ(window->requests, 2);
  EXPECT_TRUE(receiver.try_receive().has_value());
}

TEST(RunContext, KeepsOnlyTheEarliestRepaint) {
  RunContext context;
  EXPECT_FALSE(context.take_repaint());
  // Taken before any request, so the due time cannot fall below before + 16ms. The upper bound
  // leaves the loop of 10,000 requests about 234 ms to run.
  const auto before = std::chrono::steady_clock::now();
  for (int i = 0; i < 10'000; ++i) context.request_repaint(60s);
  context.request_repaint(16ms);
  context.request_repaint(250ms);
  const std::optional<RunContext::Clock::time_point> due = context.take_repaint();
  ASSERT_TRUE(due);
  EXPECT_GE(*due, before + 16ms);
  EXPECT_LT(*due, before + 250ms);
  EXPECT_FALSE(context.take_repaint());
  // Adding this delay to the current time would overflow, so the due time has to stop at the
  // clock's maximum.
  context.request_repaint(std::chrono::milliseconds::max());
  EXPECT_EQ(context.take_repaint(), RunContext::Clock::time_point::max());
}

TEST(FramePump, ABatchOfInstanceRequestsYieldsOneAction) {
  using native::InstanceRequest;
  struct Case {
    std::vector<InstanceRequest> requests;
    bool job;
    std::optional<WindowAction> action;
  };
  // Quit outranks Show in a batch, but while a job runs it only shows the window, even when Quit
  // came alone.
  const Case cases[] = {
      {{}, false, std::nullopt},
      {{InstanceRequest::Show, InstanceRequest::Show}, false, WindowAction::Show},
      {{InstanceRequest::Show, InstanceRequest::Quit}, false, WindowAction::Quit},
      {{InstanceRequest::Show, InstanceRequest::Show, InstanceRequest::Show, InstanceRequest::Quit},
       true,
       WindowAction::Show},
      {{InstanceRequest::Quit}, true, WindowAction::Show},
  };
  for (const Case& c : cases) EXPECT_EQ(instance_action(c.requests, c.job), c.action);
}

TEST(FramePump, TheUiQuitRequestIsTakenOnceAfterTheInstanceAction) {
  UiHost host;
  auto [sender, receiver] = native::make_channel<native::InstanceRequest>();
  host.instance_requests = std::move(receiver);
  RunContext context;
  sender.send(native::InstanceRequest::Show);
  host.hooks.quit_requested = true;
  // One call returns both actions, the instance's first, and clears the quit flag, so the next
  // call returns none.
  EXPECT_EQ(sync_tray(host, context), (std::vector<WindowAction>{WindowAction::Show, WindowAction::Quit}));
  EXPECT_FALSE(host.hooks.quit_requested);
  EXPECT_TRUE(sync_tray(host, context).empty());
}

TEST(ProgramSwitches, PortAndAdapterPreferenceComeFromTheEnvironment) {
  const auto with = [](std::optional<std::string> port, std::optional<std::string> backend,
                       std::optional<std::string> power) -> platform::EnvironmentLookup {
    // Captures by value, because the lookup outlives the arguments of with. An empty optional,
    // also written {}, plays an unset variable.
    return [=](std::string_view name) -> std::optional<std::string> {
      const std::string key(name);
      if (key == kInstancePortVariable) return port;
      if (key == kRendererBackendVariable) return backend;
      if (key == kRendererPowerVariable) return power;
      return std::nullopt;
    };
  };
  EXPECT_EQ(instance_port(with(std::nullopt, {}, {})), 47413);
  EXPECT_EQ(instance_port(with("48123", {}, {})), 48123);
  // 0 and 65536 lie just outside the valid ports 1 to 65535; text that is not wholly a number also
  // falls back to the default.
  for (const char* bad : {"0", "65536", "-1", "12ab", "", "999999", " 80"}) {
    EXPECT_EQ(instance_port(with(bad, {}, {})), 47413) << bad;
  }
  EXPECT_EQ(adapter_preference(with({}, std::nullopt, std::nullopt)), false);
  EXPECT_EQ(adapter_preference(with({}, std::nullopt, "low-power")), true);
  EXPECT_EQ(adapter_preference(with({}, std::nullopt, "high-performance")), false);
  // The result has three states: a named backend gives no preference at all, even with low-power
  // set, which differs from false.
  EXPECT_EQ(adapter_preference(with({}, "gl", "low-power")), std::nullopt);
}

}  // namespace
}  // namespace tolvane::launcher
