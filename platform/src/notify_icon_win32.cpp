/*
 * Puts an icon in the notification area and shows balloons from it, using a hidden window to
 * receive the shell's messages. open() makes the window, add() shows the icon, and the window
 * procedure adds it again from the kept icon and tip when Explorer restarts. mutex_ guards that
 * kept state, since calls may come from other threads than the window's. A separate mutex guards
 * the pointer to the shared tray window; show_balloon_on_tray() takes it before mutex_, so code
 * that holds mutex_ must not call the sharing functions.
 */
#include "notify_icon_win32.h"

#include <cstring>
#include <vector>

#include "system_error.h"
#include "win32_text.h"

namespace tolvane::platform {

namespace {

constexpr const wchar_t* kWindowClass = L"TolvaneNotifyIconWindow";
constexpr UINT kIconId = 1;

// Registers the window class once per process; a second registration finds it there.
bool register_window_class(WNDPROC procedure) {
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = procedure;
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.lpszClassName = kWindowClass;
  return RegisterClassExW(&window_class) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

// N is deduced from the fixed array, so the copy is cut to N - 1 units and always ends in a
// terminator.
template <std::size_t N>
void copy_text(wchar_t (&target)[N], const std::wstring& text) {
  const std::size_t length = std::min(text.size(), N - 1);
  std::memcpy(target, text.data(), length * sizeof(wchar_t));
  target[length] = L'\0';
}

std::mutex tray_share_mutex;
NotifyIconWindow* shared_tray = nullptr;  // guarded by tray_share_mutex

}  // namespace

void share_tray_window(NotifyIconWindow* window) {
  std::lock_guard lock(tray_share_mutex);
  shared_tray = window;
}

void withdraw_tray_window(NotifyIconWindow* window) {
  std::lock_guard lock(tray_share_mutex);
  // Only the window that is currently shared is withdrawn; a late call for an earlier one leaves
  // its successor in place.
  if (shared_tray == window) shared_tray = nullptr;
}

std::optional<Result<void>> show_balloon_on_tray(std::string_view title, std::string_view text) {
  // Held while the balloon is asked for, so that the tray cannot take its window down meanwhile.
  std::lock_guard lock(tray_share_mutex);
  // An empty optional means there was no tray to ask, which differs from a tray that was asked and
  // returned an error.
  if (shared_tray == nullptr) return std::nullopt;
  return shared_tray->show_balloon(title, text);
}

Result<std::wstring> shortened_wide(std::string_view text, std::size_t units) {
  std::optional<std::wstring> wide = widen(text);
  if (!wide) return make_error("the text isn't valid UTF-8");
  if (wide->size() > units) {
    // For example, "a" followed by U+1F600 is three units: 0061 D83D DE00. With a limit of 2 the
    // cut would fall after D83D, so it moves back to 1 and only "a" remains.
    std::size_t cut = units;
    // A high surrogate at the end would be half a character.
    if (cut > 0 && (*wide)[cut - 1] >= 0xD800 && (*wide)[cut - 1] <= 0xDBFF) --cut;
    wide->resize(cut);
  }
  return std::move(*wide);
}

Result<HICON> icon_from_image(const RgbaImage& image) {
  const auto width = static_cast<LONG>(image.width);
  const auto height = static_cast<LONG>(image.height);
  BITMAPV5HEADER header{};
  header.bV5Size = sizeof header;
  header.bV5Width = width;
  header.bV5Height = -height;  // rows from the top
  header.bV5Planes = 1;
  header.bV5BitCount = 32;
  header.bV5Compression = BI_BITFIELDS;
  header.bV5RedMask = 0x00FF0000;
  header.bV5GreenMask = 0x0000FF00;
  header.bV5BlueMask = 0x000000FF;
  header.bV5AlphaMask = 0xFF000000;
  void* bits = nullptr;
  HDC screen = GetDC(nullptr);
  HBITMAP colour =
      CreateDIBSection(screen, reinterpret_cast<const BITMAPINFO*>(&header), DIB_RGB_COLORS, &bits, nullptr, 0);
  ReleaseDC(nullptr, screen);
  if (colour == nullptr) return make_error("couldn't make the icon's bitmap (" + last_system_error_text() + ")");
  auto* out = static_cast<std::uint8_t*>(bits);
  // The masks above put blue in the lowest byte, so red and blue change places: RGBA 10 20 30 FF
  // is written as 30 20 10 FF. Rows of 32-bit pixels need no padding, which allows one straight
  // run. The bound is the length of the pixel data, so that must not exceed width * height * 4.
  for (std::size_t i = 0; i + 3 < image.rgba.size(); i += 4) {
    out[i] = image.rgba[i + 2];
    out[i + 1] = image.rgba[i + 1];
    out[i + 2] = image.rgba[i];
    out[i + 3] = image.rgba[i + 3];
  }
  // An all-clear mask: the colour bitmap's alpha decides what shows.
  const std::size_t mask_row = static_cast<std::size_t>((width + 15) / 16) * 2;
  const std::vector<std::uint8_t> mask_bits(mask_row * static_cast<std::size_t>(height), 0);
  HBITMAP mask = CreateBitmap(width, height, 1, 1, mask_bits.data());
  ICONINFO info{};
  info.fIcon = TRUE;
  info.hbmMask = mask;
  info.hbmColor = colour;
  HICON icon = mask == nullptr ? nullptr : CreateIconIndirect(&info);
  // The error text is taken before the deletions, which could replace the last error.
  // CreateIconIndirect copies both bitmaps, so they are deleted on success too.
  const std::string error = icon == nullptr ? last_system_error_text() : std::string();
  DeleteObject(colour);
  if (mask != nullptr) DeleteObject(mask);
  if (icon == nullptr) return make_error("couldn't make the icon (" + error + ")");
  return icon;
}

Result<std::unique_ptr<NotifyIconWindow>> NotifyIconWindow::open(MessageHandler handler) {
  if (!register_window_class(&NotifyIconWindow::procedure)) {
    return make_error("couldn't register the tray window (" + last_system_error_text() + ")");
  }
  std::unique_ptr<NotifyIconWindow> owner(new NotifyIconWindow(std::move(handler)));
  // Registered before the window exists, so that the procedure can compare against it from the
  // first message.
  owner->taskbar_created_ = RegisterWindowMessageW(L"TaskbarCreated");
  // A top-level window that is never shown, not a message-only one: only top-level windows hear
  // Explorer's TaskbarCreated broadcast.
  HWND window = CreateWindowExW(0, kWindowClass, L"Tolvane", WS_OVERLAPPED, 0, 0, 0, 0, nullptr, nullptr,
                                GetModuleHandleW(nullptr), owner.get());
  if (window == nullptr) return make_error("couldn't make the tray window (" + last_system_error_text() + ")");
  // Set only once creation is over: messages that reach the handler during CreateWindowExW find
  // window() still null.
  owner->window_ = window;
  return owner;
}

NotifyIconWindow::~NotifyIconWindow() {
  {
    std::lock_guard lock(mutex_);
    if (added_) {
      NOTIFYICONDATAW data = base_data();
      Shell_NotifyIconW(NIM_DELETE, &data);
      added_ = false;
    }
  }
  // Cut off first, so that the messages DestroyWindow sends go to the default handling and not to
  // an object being destroyed.
  SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
  DestroyWindow(window_);
}

NOTIFYICONDATAW NotifyIconWindow::base_data() const {
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof data;
  data.hWnd = window_;
  data.uID = kIconId;
  return data;
}

Result<void> NotifyIconWindow::add(HICON icon, std::string_view tip) {
  // Converted before the lock and before any change, so invalid UTF-8 leaves the kept icon and tip
  // as they were. One unit is left for the terminator.
  Result<std::wstring> wide_tip = shortened_wide(tip, std::size(NOTIFYICONDATAW{}.szTip) - 1);
  if (!wide_tip) return make_error(wide_tip.error());
  std::lock_guard lock(mutex_);
  icon_ = icon;
  tip_ = std::move(*wide_tip);
  return add_locked();
}

Result<void> NotifyIconWindow::add_locked() {
  NOTIFYICONDATAW data = base_data();
  // Under version 4 behaviour the standard tooltip appears only with NIF_SHOWTIP.
  data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP | NIF_SHOWTIP;
  data.uCallbackMessage = kNotifyIconMessage;
  data.hIcon = icon_;
  copy_text(data.szTip, tip_);
  if (!Shell_NotifyIconW(NIM_ADD, &data)) return make_error("the notification area refused the icon");
  // Set before the version request, so that the destructor removes the icon even if that request
  // fails. The version has to be requested again after each NIM_ADD.
  added_ = true;
  data.uVersion = NOTIFYICON_VERSION_4;
  if (!Shell_NotifyIconW(NIM_SETVERSION, &data)) return make_error("the notification area is too old for the icon");
  return {};
}

Result<void> NotifyIconWindow::set_tip(std::string_view tip) {
  Result<std::wstring> wide_tip = shortened_wide(tip, std::size(NOTIFYICONDATAW{}.szTip) - 1);
  if (!wide_tip) return make_error(wide_tip.error());
  std::lock_guard lock(mutex_);
  // Kept even if the shell refuses the change below, so the next add after an Explorer restart
  // uses the new tip.
  tip_ = std::move(*wide_tip);
  NOTIFYICONDATAW data = base_data();
  data.uFlags = NIF_TIP | NIF_SHOWTIP;
  copy_text(data.szTip, tip_);
  if (!Shell_NotifyIconW(NIM_MODIFY, &data)) return make_error("the notification area refused the tooltip");
  return {};
}

Result<void> NotifyIconWindow::show_balloon(std::string_view title, std::string_view text) {
  Result<std::wstring> wide_title = shortened_wide(title, std::size(NOTIFYICONDATAW{}.szInfoTitle) - 1);
  if (!wide_title) return make_error(wide_title.error());
  Result<std::wstring> wide_text = shortened_wide(text, std::size(NOTIFYICONDATAW{}.szInfo) - 1);
  if (!wide_text) return make_error(wide_text.error());
  std::lock_guard lock(mutex_);
  NOTIFYICONDATAW data = base_data();
  data.uFlags = NIF_INFO;
  // The notification shows the program's own icon, the one in the notification area.
  data.dwInfoFlags = NIIF_USER;
  data.hBalloonIcon = icon_;
  copy_text(data.szInfoTitle, *wide_title);
  copy_text(data.szInfo, *wide_text);
  if (!Shell_NotifyIconW(NIM_MODIFY, &data)) return make_error("the notification area refused the message");
  return {};
}

LRESULT CALLBACK NotifyIconWindow::procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
    // The object passed to CreateWindowExW is attached here; messages that arrive earlier find no
    // object and get the default handling.
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<NotifyIconWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self == nullptr) return DefWindowProcW(window, message, wparam, lparam);
  // A failed registration leaves 0, which is also WM_NULL; the second test keeps that message from
  // passing for the broadcast.
  if (message == self->taskbar_created_ && self->taskbar_created_ != 0) {
    std::lock_guard lock(self->mutex_);
    // A failed attempt leaves added_ true, so the next broadcast tries again.
    if (self->added_) (void)self->add_locked();  // nothing to tell anyone when it fails
    return 0;
  }
  // The handler sees WM_NCCREATE as well; answering true to it would return 0 and make the
  // window's creation fail.
  if (self->handler_ && self->handler_(message, wparam, lparam)) return 0;
  return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace tolvane::platform
