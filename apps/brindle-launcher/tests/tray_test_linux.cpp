/*
 * Runs the tray over a real D-Bus session bus started for the test, with a fake watcher for the
 * icon to register with and a client that plays the desktop panel. A click travels from the panel
 * client over the bus to the icon's handlers, which queue a message and wake the UI; the tests
 * drain that queue. Since delivery is asynchronous, results are waited for rather than read at
 * once. A last test leaves the watcher out and expects a run without a tray.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "linked_profile.h"
#include "testsupport/fake_tray_desktop_linux.h"
#include "testsupport/log_capture.h"
#include "testsupport/private_bus_linux.h"
#include "testsupport/wait.h"
#include "tray.h"

namespace tolvane::launcher {
namespace {

using namespace std::chrono_literals;

// The tray of a run on a desktop with a StatusNotifierWatcher, driven by a panel's client.
class TrayOnDesktop : public ::testing::Test {
 protected:
  // A fatal failure here makes GoogleTest skip the test body, so no test runs against a
  // half-started bus.
  void SetUp() override {
    ASSERT_TRUE(bus_.ready()) << "dbus-daemon did not start";
    ASSERT_TRUE(watcher_.ready());
    ASSERT_TRUE(panel_.ready());
  }

  // Drains the queue again and again, since messages may come in several batches. On a timeout it
  // returns what has arrived, and the caller's comparison then shows what is missing. Needs
  // tray_.parts, so check has_tray first.
  std::vector<TrayMessage> wait_for_messages(std::size_t count) {
    std::vector<TrayMessage> all;
    testsupport::wait_until([&] {
      for (TrayMessage& m : tray_.parts->tray_messages.take_all()) all.push_back(std::move(m));
      return all.size() >= count;
    });
    return all;
  }

  // Declared first because the watcher and the panel connect to its address; members are destroyed
  // in reverse order, so the bus also goes last.
  testsupport::PrivateSessionBus bus_;
  testsupport::FakeStatusNotifierWatcher watcher_{bus_.address()};
  testsupport::TrayHostClient panel_{bus_.address()};
  std::shared_ptr<std::atomic<int>> wakes_ = std::make_shared<std::atomic<int>>(0);
  std::shared_ptr<std::atomic<int>> exits_ = std::make_shared<std::atomic<int>>(0);
  TraySlot slot_{[wakes = wakes_] { ++*wakes; }};
  TrayHost tray_;
  PlatformHooks hooks_;
};

TEST_F(TrayOnDesktop, RegistersAndEveryMenuItemReachesTheUi) {
  testsupport::LogCapture log;
  test::LinkedProfile linked;
  const model::BrandProfile& profile = *model::active_profile();
  // The watchdog's action only counts, so the test process survives the Quit clicked below, and 50
  // ms keeps the wait for it short.
  build_tray(tray_, hooks_, slot_, platform::TrayIcon::create, QuitWatchdog{50ms, [exits = exits_] { ++*exits; }});
  ASSERT_TRUE(hooks_.has_tray);
  ASSERT_EQ(watcher_.items().size(), 1U);
  const std::string service = watcher_.items().front();
  EXPECT_EQ(panel_.tooltip(service).value(), "Tolvane");

  auto menu = panel_.menu(service);
  ASSERT_TRUE(menu) << menu.error();
  std::vector<std::string> labels;
  for (const auto& entry : *menu) labels.push_back(entry.type.empty() ? entry.label : "---");
  EXPECT_EQ(labels, (std::vector<std::string>{"Show Tolvane", "Check for Updates", "---", profile.tray_visit_site,
                                              "---", "Quit Tolvane", "Source repository", "Kesmark Community"}));

  // Eight entries less two separators leave six clicks, hence six messages in menu order. Quit is
  // the fourth, and the two links after it must still get through.
  for (const auto& entry : *menu) {
    if (entry.type.empty()) {
      ASSERT_TRUE(panel_.click(service, entry.id));
    }
  }
  EXPECT_EQ(wait_for_messages(6), (std::vector<TrayMessage>{{TrayMessageKind::Show, {}},
                                                            {TrayMessageKind::CheckForUpdates, {}},
                                                            {TrayMessageKind::OpenUrl, profile.site_url},
                                                            {TrayMessageKind::Quit, {}},
                                                            {TrayMessageKind::OpenUrl, test::kSourceUrl},
                                                            {TrayMessageKind::OpenUrl, test::kCommunityUrl}}));
  EXPECT_EQ(*wakes_, 6);
  // Nobody took the Quit here, so the watchdog acted.
  EXPECT_TRUE(testsupport::wait_until([&] { return *exits_ == 1; }));
  // Read without a further wait, so this relies on the watchdog logging before it runs its action.
  EXPECT_EQ(log.messages("tolvane"),
            std::vector<std::string>{"the window did not answer a quit from the tray: exiting"});
}

TEST_F(TrayOnDesktop, ALeftClickOnTheIconToggles) {
  build_tray(tray_, hooks_, slot_);
  ASSERT_TRUE(hooks_.has_tray);
  const std::string service = watcher_.items().front();
  // Sent before Activate so that a message wrongly caused by it would be queued ahead of the
  // Toggle and fail the comparison.
  ASSERT_TRUE(panel_.call_item(service, "ContextMenu"));  // a right click: the panel's menu, nothing else
  ASSERT_TRUE(panel_.call_item(service, "Activate"));
  EXPECT_EQ(wait_for_messages(1), (std::vector<TrayMessage>{{TrayMessageKind::Toggle, {}}}));
  // The wait above ends at the first message; this pause gives a surplus one time to arrive.
  std::this_thread::sleep_for(100ms);
  EXPECT_TRUE(tray_.parts->tray_messages.take_all().empty());
}

// Does not use the fixture, which would put a watcher on the bus.
TEST(TrayWithoutWatcher, TheRunKeepsItsWindow) {
  testsupport::PrivateSessionBus bus;
  ASSERT_TRUE(bus.ready()) << "dbus-daemon did not start";
  testsupport::LogCapture log;
  TrayHost tray;
  PlatformHooks hooks;
  build_tray(tray, hooks, TraySlot{[] {}});
  EXPECT_TRUE(tray.tray_built);
  EXPECT_FALSE(tray.parts);
  EXPECT_FALSE(hooks.tray_available());
  const std::vector<std::string> lines = log.messages("tolvane");
  ASSERT_EQ(lines.size(), 1U);
  // rfind from position 0 tests for a prefix; the reason in brackets is left open.
  EXPECT_EQ(lines[0].rfind("no tray icon: the desktop has no StatusNotifierWatcher (", 0), 0U) << lines[0];
}

}  // namespace
}  // namespace tolvane::launcher
