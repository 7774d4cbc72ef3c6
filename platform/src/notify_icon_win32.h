#pragma once
// One notification-area icon on a hidden window, shared by the Win32 tray icon and the Win32
// desktop notification. The window belongs to the thread that opens it, which must pump its
// messages; the icon's own calls (tip, balloon) may come from any thread.

#include <windows.h>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include <shellapi.h>

#include "base/result.h"
#include "platform/tray_icon.h"

namespace tolvane::platform {

// The message that carries the icon's mouse and balloon events (NOTIFYICON_VERSION_4 layout:
// the event in LOWORD(lParam), the anchor point in wParam).
inline constexpr UINT kNotifyIconMessage = WM_APP + 1;

class NotifyIconWindow {
 public:
  // Sees every message of the window first; answering true keeps it from the default handling.
  using MessageHandler = std::function<bool(UINT message, WPARAM wparam, LPARAM lparam)>;

  // Makes the hidden window on the calling thread; no icon yet.
  static Result<std::unique_ptr<NotifyIconWindow>> open(MessageHandler handler);
  // Removes the icon and destroys the window; on the thread that opened it.
  ~NotifyIconWindow();
  NotifyIconWindow(const NotifyIconWindow&) = delete;
  NotifyIconWindow& operator=(const NotifyIconWindow&) = delete;

  HWND window() const { return window_; }

  // Shows the icon with its tip (cut to what the system takes); it is shown again whenever
  // Explorer restarts. The icon stays the caller's to destroy, after this window.
  Result<void> add(HICON icon, std::string_view tip);
  Result<void> set_tip(std::string_view tip);
  // A balloon (a toast on current Windows) that carries the icon itself.
  Result<void> show_balloon(std::string_view title, std::string_view text);

 private:
  NotifyIconWindow(MessageHandler handler) : handler_(std::move(handler)) {}
  static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  NOTIFYICONDATAW base_data() const;
  // NIM_ADD with the kept icon and tip; the lock is held.
  Result<void> add_locked();

  MessageHandler handler_;
  HWND window_ = nullptr;
  UINT taskbar_created_ = 0;  // Explorer's broadcast after it (re)starts
  mutable std::mutex mutex_;  // guards the icon's state below
  bool added_ = false;
  HICON icon_ = nullptr;
  std::wstring tip_;
};

// The program's tray icon, while there is one, also carries its desktop notifications, so that a
// message never brings a second icon. The tray shares its window once the icon is shown and
// withdraws it before the window goes.
void share_tray_window(NotifyIconWindow* window);
void withdraw_tray_window(NotifyIconWindow* window);
// Shows the balloon on the shared tray icon; none when no tray icon is shared.
std::optional<Result<void>> show_balloon_on_tray(std::string_view title, std::string_view text);

// The UTF-16 form of `text` cut to at most `units` code units without splitting a surrogate pair;
// invalid UTF-8 is an error.
Result<std::wstring> shortened_wide(std::string_view text, std::size_t units);

// An icon of the image's size from its RGBA pixels; the caller destroys it (DestroyIcon).
Result<HICON> icon_from_image(const RgbaImage& image);

}  // namespace tolvane::platform
