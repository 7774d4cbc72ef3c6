#include "platform/desktop_notification.h"

#include "notify_icon_win32.h"

namespace tolvane::platform {

namespace {

// How long the notification's icon stays when the system never tells that the message went (Wine
// never does): longer than Windows shows a balloon or a toast on the screen.
constexpr UINT kLongestShowMilliseconds = 15'000;
constexpr UINT_PTR kGiveUpTimer = 1;

}  // namespace

// The balloon needs an icon of its own in the notification area; it is there only while the
// message shows, under the sender's name.
Result<void> show_desktop_notification(const DesktopNotification& notification) {
  bool gone = false;
  auto window = NotifyIconWindow::open([&gone](UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == kNotifyIconMessage) {
      const UINT event = LOWORD(lparam);
      if (event == NIN_BALLOONTIMEOUT || event == NIN_BALLOONUSERCLICK || event == NIN_BALLOONHIDE) gone = true;
      return true;
    }
    if (message == WM_TIMER && wparam == kGiveUpTimer) {
      gone = true;
      return true;
    }
    return false;
  });
  if (!window) return make_error(window.error());
  // A shared system icon: never destroyed.
  HICON icon = LoadIconW(nullptr, IDI_APPLICATION);
  if (Result<void> added = (*window)->add(icon, notification.app_name); !added) return added;
  if (Result<void> shown = (*window)->show_balloon(notification.summary, notification.body); !shown) return shown;
  SetTimer((*window)->window(), kGiveUpTimer, kLongestShowMilliseconds, nullptr);
  MSG message;
  while (!gone && GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  KillTimer((*window)->window(), kGiveUpTimer);
  return {};
}

}  // namespace tolvane::platform
