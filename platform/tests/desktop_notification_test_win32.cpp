#include "platform/desktop_notification.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "tray_test_setup.h"

namespace tolvane::platform {
namespace {

// The notification-area windows of this process: the tray's and any of a notification's own.
int own_notify_windows() {
  int count = 0;
  EnumWindows(
      [](HWND window, LPARAM data) -> BOOL {
        DWORD process = 0;
        GetWindowThreadProcessId(window, &process);
        wchar_t name[64] = {};
        GetClassNameW(window, name, 64);
        if (process == GetCurrentProcessId() && std::wstring(name) == L"TolvaneNotifyIconWindow") {
          ++*reinterpret_cast<int*>(data);
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&count));
  return count;
}

// The most notification-area windows seen while `show` ran, looked at every 10 ms.
template <typename Show>
int most_windows_while(Show show) {
  std::atomic<bool> done{false};
  std::thread shower([&] {
    show();
    done = true;
  });
  int most = own_notify_windows();
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (!done && std::chrono::steady_clock::now() < until) {
    most = std::max(most, own_notify_windows());
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  shower.join();
  return std::max(most, own_notify_windows());
}

TEST(DesktopNotificationWin32, ShowsABalloonAndTakesItsIconDown) {
  const DesktopNotification with_image{"Tolvane", "com.kesmark.tolvane", "Updates available", "Nib 2.2",
                                       test::small_image()};
  EXPECT_TRUE(show_desktop_notification(with_image));
  EXPECT_EQ(own_notify_windows(), 0);
  EXPECT_FALSE(show_desktop_notification({"Tolvane", "com.kesmark.tolvane", "\xFF", "x", {}}));
  EXPECT_EQ(own_notify_windows(), 0);
}

// While the program has its tray icon, a notification comes from that icon: no second icon with
// another image beside it.
TEST(DesktopNotificationWin32, ComesFromTheTrayIconWhileThereIsOne) {
  test::Recorder recorder;
  {
    auto icon = TrayIcon::create(test::sample_setup(), recorder.handlers());
    ASSERT_TRUE(icon) << icon.error();
    ASSERT_EQ(own_notify_windows(), 1);
    Result<void> shown = make_error("not shown");
    const int most = most_windows_while([&] {
      shown = show_desktop_notification({"Tolvane", "com.kesmark.tolvane", "Updates available", "Nib 2.2", {}});
    });
    EXPECT_TRUE(shown) << shown.error();
    EXPECT_EQ(most, 1) << "the tray's window only";
    EXPECT_FALSE(show_desktop_notification({"Tolvane", "com.kesmark.tolvane", "\xFF", "x", {}}));
  }
  // Once the tray icon is gone, a notification brings its own again.
  const int most = most_windows_while([] {
    EXPECT_TRUE(show_desktop_notification({"Tolvane", "com.kesmark.tolvane", "Later", "Nib 2.3", test::small_image()}));
  });
  EXPECT_EQ(most, 1);
}

}  // namespace
}  // namespace tolvane::platform
