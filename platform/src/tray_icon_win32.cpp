// The tray icon through Shell_NotifyIconW, on a hidden window that a thread of the icon's own
// makes and pumps: its handlers and its menu (a modal TrackPopupMenuEx loop) never wait for the
// program's window loop, and never hold it up.

#include <windowsx.h>

#include <cstdint>
#include <future>
#include <optional>
#include <thread>
#include <vector>

#include "notify_icon_win32.h"
#include "platform/tray_icon.h"
#include "tray_setup.h"
#include "win32_text.h"

namespace tolvane::platform {

namespace {

// Asks the icon's thread to take its icon down and end.
constexpr UINT kCloseMessage = WM_APP + 2;

// The event that one of the icon's mouse messages reports, if any. The menu's WM_CONTEXTMENU and
// the selection notices that follow a click (NIN_SELECT, NIN_KEYSELECT) are not events.
std::optional<TrayIconEvent> icon_event(UINT message) {
  const auto click = [](TrayButton button, TrayButtonState state) {
    return TrayIconEvent{TrayEventKind::Click, button, state};
  };
  const auto double_click = [](TrayButton button) {
    return TrayIconEvent{TrayEventKind::DoubleClick, button, TrayButtonState::Up};
  };
  switch (message) {
    case WM_LBUTTONDOWN:
      return click(TrayButton::Left, TrayButtonState::Down);
    case WM_LBUTTONUP:
      return click(TrayButton::Left, TrayButtonState::Up);
    case WM_LBUTTONDBLCLK:
      return double_click(TrayButton::Left);
    case WM_RBUTTONDOWN:
      return click(TrayButton::Right, TrayButtonState::Down);
    case WM_RBUTTONUP:
      return click(TrayButton::Right, TrayButtonState::Up);
    case WM_RBUTTONDBLCLK:
      return double_click(TrayButton::Right);
    case WM_MBUTTONDOWN:
      return click(TrayButton::Middle, TrayButtonState::Down);
    case WM_MBUTTONUP:
      return click(TrayButton::Middle, TrayButtonState::Up);
    case WM_MBUTTONDBLCLK:
      return double_click(TrayButton::Middle);
    case WM_MOUSEMOVE:
      return TrayIconEvent{TrayEventKind::Move, TrayButton::Left, TrayButtonState::Up};
    case NIN_POPUPOPEN:
      return TrayIconEvent{TrayEventKind::Enter, TrayButton::Left, TrayButtonState::Up};
    case NIN_POPUPCLOSE:
      return TrayIconEvent{TrayEventKind::Leave, TrayButton::Left, TrayButtonState::Up};
    default:
      return std::nullopt;
  }
}

// Whether a menu text reads from right to left: its first letter of a strong direction is Hebrew
// or Arabic (the window's languages are written in Latin, Cyrillic, CJK and Arabic letters).
bool reads_right_to_left(const std::wstring& text) {
  for (const wchar_t unit : text) {
    const auto c = static_cast<std::uint32_t>(unit);
    if ((c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF)) return true;
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= 0x00C0 && c <= 0x058F) || c >= 0x2E80) return false;
  }
  return false;
}

// Menus read "&" as the mark of an access key; a literal one is written twice.
Result<std::wstring> menu_text(std::string_view text) {
  std::optional<std::wstring> wide = widen(text);
  if (!wide) return make_error("a menu text isn't valid UTF-8");
  std::wstring escaped;
  escaped.reserve(wide->size());
  for (const wchar_t c : *wide) {
    escaped += c;
    if (c == L'&') escaped += L'&';
  }
  return escaped;
}

struct MenuEntry {
  std::string id;
  std::wstring text;
  bool separator = false;
};

class Win32TrayIcon final : public TrayIcon {
 public:
  static Result<std::unique_ptr<TrayIcon>> start(TrayIconSetup setup, TrayIconHandlers handlers);
  ~Win32TrayIcon() override;
  Win32TrayIcon(const Win32TrayIcon&) = delete;
  Win32TrayIcon& operator=(const Win32TrayIcon&) = delete;

  Result<void> set_tooltip(std::string_view text) override { return window_->set_tip(text); }
  Result<void> set_item_text(std::string_view item_id, std::string_view text) override;

 private:
  Win32TrayIcon(TrayIconSetup setup, std::vector<MenuEntry> menu, TrayIconHandlers handlers)
      : setup_(std::move(setup)), menu_(std::move(menu)), handlers_(std::move(handlers)) {}
  void run(std::promise<Result<void>>& ready);
  bool on_message(UINT message, WPARAM wparam, LPARAM lparam);
  void show_menu(POINT at);

  TrayIconSetup setup_;
  std::mutex mutex_;  // guards menu_: the program changes texts while the icon's thread reads them
  std::vector<MenuEntry> menu_;
  TrayIconHandlers handlers_;
  // Made on the icon's thread before start() returns; destroyed there after the loop.
  std::unique_ptr<NotifyIconWindow> window_;
  HICON icon_ = nullptr;
  std::thread thread_;
};

Result<std::unique_ptr<TrayIcon>> Win32TrayIcon::start(TrayIconSetup setup, TrayIconHandlers handlers) {
  if (std::string problem = tray_setup_problem(setup); !problem.empty()) return make_error(problem);
  std::vector<MenuEntry> menu;
  for (const TrayMenuItem& item : setup.menu) {
    if (item.separator) {
      menu.push_back({{}, {}, true});
      continue;
    }
    Result<std::wstring> text = menu_text(item.text);
    if (!text) return make_error(text.error());
    menu.push_back({item.id, std::move(*text), false});
  }
  std::unique_ptr<Win32TrayIcon> icon(new Win32TrayIcon(std::move(setup), std::move(menu), std::move(handlers)));
  std::promise<Result<void>> ready;
  std::future<Result<void>> started = ready.get_future();
  icon->thread_ = std::thread([raw = icon.get(), &ready] { raw->run(ready); });
  Result<void> outcome = started.get();
  if (!outcome) {
    icon->thread_.join();
    return make_error(outcome.error());
  }
  return std::unique_ptr<TrayIcon>(std::move(icon));
}

Win32TrayIcon::~Win32TrayIcon() {
  if (window_ != nullptr) PostMessageW(window_->window(), kCloseMessage, 0, 0);
  if (thread_.joinable()) thread_.join();
}

void Win32TrayIcon::run(std::promise<Result<void>>& ready) {
  auto window = NotifyIconWindow::open(
      [this](UINT message, WPARAM wparam, LPARAM lparam) { return on_message(message, wparam, lparam); });
  if (!window) {
    ready.set_value(make_error(window.error()));
    return;
  }
  Result<HICON> icon = icon_from_image(setup_.image);
  if (!icon) {
    ready.set_value(make_error(icon.error()));
    return;
  }
  if (Result<void> added = (*window)->add(*icon, setup_.tooltip); !added) {
    window->reset();
    DestroyIcon(*icon);
    ready.set_value(make_error(added.error()));
    return;
  }
  window_ = std::move(*window);
  icon_ = *icon;
  share_tray_window(window_.get());
  ready.set_value({});  // `ready` belongs to start(), which may return from here on
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  withdraw_tray_window(window_.get());
  window_.reset();
  DestroyIcon(icon_);
}

Result<void> Win32TrayIcon::set_item_text(std::string_view item_id, std::string_view text) {
  Result<std::wstring> wide = menu_text(text);
  if (!wide) return make_error(wide.error());
  std::lock_guard lock(mutex_);
  for (MenuEntry& entry : menu_) {
    if (!entry.separator && entry.id == item_id) {
      entry.text = std::move(*wide);
      return {};
    }
  }
  return make_error("the tray menu has no item \"" + std::string(item_id) + "\"");
}

bool Win32TrayIcon::on_message(UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == kNotifyIconMessage) {
    const UINT event = LOWORD(lparam);
    if (event == WM_CONTEXTMENU) {
      show_menu(POINT{GET_X_LPARAM(wparam), GET_Y_LPARAM(wparam)});
    } else if (const std::optional<TrayIconEvent> reported = icon_event(event); reported && handlers_.on_icon_event) {
      handlers_.on_icon_event(*reported);
    }
    return true;
  }
  if (message == WM_COMMAND && HIWORD(wparam) == 0) {
    // The menu's items carry their position plus one as the command id.
    const std::size_t position = LOWORD(wparam);
    std::string chosen;
    {
      std::lock_guard lock(mutex_);
      if (position >= 1 && position <= menu_.size() && !menu_[position - 1].separator) chosen = menu_[position - 1].id;
    }
    if (!chosen.empty() && handlers_.on_menu_item) handlers_.on_menu_item(chosen);
    return true;
  }
  if (message == kCloseMessage) {
    PostQuitMessage(0);
    return true;
  }
  return false;
}

void Win32TrayIcon::show_menu(POINT at) {
  HMENU menu = CreatePopupMenu();
  if (menu == nullptr) return;
  bool right_to_left = false;
  {
    std::lock_guard lock(mutex_);
    // A menu in a right-to-left language is mirrored as the window's menus are: its items read
    // from the right and sit at the right edge, and the menu opens towards the left.
    for (const MenuEntry& entry : menu_) {
      if (!entry.separator && reads_right_to_left(entry.text)) right_to_left = true;
    }
    const UINT direction = right_to_left ? MFT_RIGHTORDER | MFT_RIGHTJUSTIFY : 0;
    for (std::size_t i = 0; i < menu_.size(); ++i) {
      MENUITEMINFOW item{};
      item.cbSize = sizeof(item);
      item.fMask = MIIM_FTYPE | MIIM_ID | (menu_[i].separator ? 0 : MIIM_STRING);
      item.fType = (menu_[i].separator ? MFT_SEPARATOR : MFT_STRING) | direction;
      item.wID = menu_[i].separator ? 0 : static_cast<UINT>(i + 1);
      item.dwTypeData = menu_[i].separator ? nullptr : const_cast<wchar_t*>(menu_[i].text.c_str());
      InsertMenuItemW(menu, static_cast<UINT>(i), TRUE, &item);
    }
  }
  HWND window = window_->window();
  // Without the foreground the menu would not close when the user clicks elsewhere; the posted
  // message afterwards is the documented remedy for a menu that closes at once the next time.
  SetForegroundWindow(window);
  const UINT alignment = right_to_left || GetSystemMetrics(SM_MENUDROPALIGNMENT) != 0 ? TPM_RIGHTALIGN : TPM_LEFTALIGN;
  const UINT layout = right_to_left ? TPM_LAYOUTRTL : 0;
  TrackPopupMenuEx(menu, TPM_RIGHTBUTTON | TPM_BOTTOMALIGN | alignment | layout, at.x, at.y, window, nullptr);
  PostMessageW(window, WM_NULL, 0, 0);
  DestroyMenu(menu);
}

}  // namespace

Result<std::unique_ptr<TrayIcon>> TrayIcon::create(TrayIconSetup setup, TrayIconHandlers handlers) {
  return Win32TrayIcon::start(std::move(setup), std::move(handlers));
}

}  // namespace tolvane::platform
