/*
 * Sends desktop notifications over a private D-Bus session bus, once with a fake notification
 * server to receive them and once with none. `notify_desktop` hands back no result and delivery
 * happens on other threads, so each test waits for the visible effect, a received notification or
 * a log line, before checking it. The bus has to be up before the server can connect to its
 * address.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "launcher_platform_hooks.h"
#include "testsupport/fake_notification_server_linux.h"
#include "testsupport/log_capture.h"
#include "testsupport/private_bus_linux.h"
#include "testsupport/wait.h"

namespace tolvane::launcher {
namespace {

TEST(PlatformHooksNotifications, EachNotificationArrivesWithItsOwnTexts) {
  testsupport::PrivateSessionBus bus;
  ASSERT_TRUE(bus.ready()) << "dbus-daemon did not start";
  testsupport::FakeNotificationServer server(bus.address());
  ASSERT_TRUE(server.ready());
  const PlatformHooks hooks;
  hooks.notify_desktop("Nib 2.2 is available", "Open Tolvane to update.");
  hooks.notify_desktop("Quire 1.4 is available", "Open Tolvane to update it.");
  // Also guards the indexing below, which needs both entries.
  ASSERT_TRUE(testsupport::wait_until([&] { return server.received().size() == 2; }));

  std::vector<testsupport::ReceivedNotification> received = server.received();
  // Two threads: either may arrive first.
  std::sort(received.begin(), received.end(), [](const auto& a, const auto& b) { return a.summary < b.summary; });
  EXPECT_EQ(received[0].summary, "Nib 2.2 is available");
  EXPECT_EQ(received[0].body, "Open Tolvane to update.");
  EXPECT_EQ(received[1].summary, "Quire 1.4 is available");
  EXPECT_EQ(received[1].body, "Open Tolvane to update it.");
  for (const auto& n : received) {
    EXPECT_EQ(n.app_name, "Tolvane");
    // The whole map is compared, so an additional hint would fail as well.
    EXPECT_EQ(n.hints, (std::map<std::string, std::string>{{"desktop-entry", "com.kesmark.tolvane"}}));
    // In the notification protocol, -1 leaves the display time to the server.
    EXPECT_EQ(n.expire_timeout, -1);
  }
}

TEST(PlatformHooksNotifications, AFailureIsOnlyAWarning) {
  testsupport::LogCapture log;
  testsupport::PrivateSessionBus bus;
  // No server is started on this bus, so the call has nobody to answer it.
  ASSERT_TRUE(bus.ready()) << "dbus-daemon did not start";
  const PlatformHooks hooks;
  hooks.notify_desktop("a", "b");
  ASSERT_TRUE(testsupport::wait_until([&] { return !log.messages("tolvane").empty(); }));
  const std::vector<testsupport::LoggedLine> lines = log.lines();
  ASSERT_EQ(lines.size(), 1U);
  EXPECT_EQ(lines[0].level, platform::LogLevel::Warn);
  // `rfind` from position 0 can match only at the start, which makes this a prefix check.
  EXPECT_EQ(lines[0].message.rfind("notification: ", 0), 0U) << lines[0].message;
  EXPECT_NE(lines[0].message.find("org.freedesktop.Notifications"), std::string::npos) << lines[0].message;
}

}  // namespace
}  // namespace tolvane::launcher
