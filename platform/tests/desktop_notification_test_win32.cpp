#include "platform/desktop_notification.h"

#include <gtest/gtest.h>

namespace tolvane::platform {
namespace {

TEST(DesktopNotificationWin32, ShowsABalloonAndTakesItsIconDown) {
  EXPECT_TRUE(show_desktop_notification({"Tolvane", "com.kesmark.tolvane", "Updates available", "Nib 2.2"}));
  EXPECT_FALSE(show_desktop_notification({"Tolvane", "com.kesmark.tolvane", "\xFF", "x"}));
}

}  // namespace
}  // namespace tolvane::platform
