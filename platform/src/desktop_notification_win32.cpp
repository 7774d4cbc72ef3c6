#include "platform/desktop_notification.h"

#include <memory>
#include <optional>
#include <type_traits>

#include "notify_icon_win32.h"

namespace tolvane::platform {

namespace {

// How long the notification's icon stays when the system never tells that the message went (Wine
// never does): longer than Windows shows a balloon or a toast on the screen.
constexpr UINT kLongestShowMilliseconds = 15'000;
constexpr UINT_PTR kGiveUpTimer = 1;

}  // namespace

// The balloon goes on the program's tray icon when it has one. Otherwise it needs an icon of its own
// in the notification area, the program's image, there only while the message shows, under the
// sender's name.
Result<void> show_desktop_notification(const DesktopNotification& notification) {
  if (std::optional<Result<void>> shown = show_balloon_on_tray(notification.summary, notification.body)) return *shown;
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
  Result<HICON> made = notification.icon.rgba.empty() ? make_error("no image") : icon_from_image(notification.icon);
  // Destroyed after the window that shows it; the system's shared icon only stands in for an
  // image that cannot be made, and is never destroyed.
  const std::unique_ptr<std::remove_pointer_t<HICON>, decltype(&DestroyIcon)> own(made ? *made : nullptr, &DestroyIcon);
  HICON icon = made ? *made : LoadIconW(nullptr, IDI_APPLICATION);
  if (Result<void> added = (*window)->add(icon, notification.app_name); !added) {
    window->reset();
    return added;
  }
  if (Result<void> shown = (*window)->show_balloon(notification.summary, notification.body); !shown) {
    window->reset();
    return shown;
  }
  SetTimer((*window)->window(), kGiveUpTimer, kLongestShowMilliseconds, nullptr);
  MSG message;
  while (!gone && GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  KillTimer((*window)->window(), kGiveUpTimer);
  window->reset();
  return {};
}

}  // namespace tolvane::platform
