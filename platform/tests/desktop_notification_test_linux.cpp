/*
 * Sends desktop notifications over a private D-Bus session bus and checks what arrives at the
 * other end. With a fake server on that bus, the test compares the recorded notification field by
 * field. With the bus alone, the call has to fail with an error that names the missing service.
 * The bus comes first in both tests, since the server connects by its address.
 */
#include "platform/desktop_notification.h"

#include <gtest/gtest.h>

#include "testsupport/fake_notification_server_linux.h"
#include "testsupport/private_bus_linux.h"

namespace tolvane::platform {
namespace {

TEST(DesktopNotification, ReachesTheNotificationServerWithItsFields) {
  testsupport::PrivateSessionBus bus;
  ASSERT_TRUE(bus.ready()) << "dbus-daemon did not start";
  testsupport::FakeNotificationServer server(bus.address());
  ASSERT_TRUE(server.ready());

  ASSERT_TRUE(show_desktop_notification(
      {"Tolvane", "com.kesmark.tolvane", "Updates available", "Nib 2.1 \xE2\x86\x92 2.2", {}}));
  const auto received = server.received();
  ASSERT_EQ(received.size(), 1U);
  const testsupport::ReceivedNotification& n = received.front();
  EXPECT_EQ(n.app_name, "Tolvane");
  EXPECT_EQ(n.replaces_id, 0U);
  EXPECT_EQ(n.app_icon, "");
  EXPECT_EQ(n.summary, "Updates available");
  EXPECT_EQ(n.body, "Nib 2.1 \xE2\x86\x92 2.2");
  EXPECT_TRUE(n.actions.empty());
  // The whole map is compared, so an additional hint would fail here too.
  EXPECT_EQ(n.hints, (std::map<std::string, std::string>{{"desktop-entry", "com.kesmark.tolvane"}}));
  EXPECT_EQ(n.expire_timeout, -1);
}

TEST(DesktopNotification, FailsWithTheBusTextWhenNoServerRuns) {
  testsupport::PrivateSessionBus bus;
  ASSERT_TRUE(bus.ready()) << "dbus-daemon did not start";
  const Result<void> shown = show_desktop_notification({"Tolvane", "com.kesmark.tolvane", "a", "b", {}});
  ASSERT_FALSE(shown);
  EXPECT_NE(shown.error().find("org.freedesktop.Notifications"), std::string::npos) << shown.error();
}

}  // namespace
}  // namespace tolvane::platform
