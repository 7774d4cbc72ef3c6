#include <windows.h>

#include <shellapi.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testsupport/wait.h"
#include "tray_test_setup.h"

namespace tolvane::platform {
namespace {

using test::Recorder;
using test::sample_setup;

// What the notification area tells an icon's window, as Explorer (or Wine's tray) sends it: the
// callback message of NOTIFYICON_VERSION_4 with the mouse message in the low word, and the
// command of a chosen menu item, whose id is the item's position plus one.
constexpr UINT kIconCallback = WM_APP + 1;
constexpr UINT kIconId = 1;

// This process's hidden tray window; other test programs of the same desktop have their own.
HWND own_tray_window() {
  struct Search {
    HWND found = nullptr;
  } search;
  EnumWindows(
      [](HWND window, LPARAM data) -> BOOL {
        DWORD process = 0;
        GetWindowThreadProcessId(window, &process);
        wchar_t name[64] = {};
        GetClassNameW(window, name, 64);
        if (process == GetCurrentProcessId() && std::wstring(name) == L"TolvaneNotifyIconWindow") {
          reinterpret_cast<Search*>(data)->found = window;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

void send_mouse(HWND window, UINT message) { PostMessageW(window, kIconCallback, 0, MAKELPARAM(message, kIconId)); }

TEST(TrayIconWin32, MouseMessagesBecomeEvents) {
  Recorder recorder;
  auto icon = TrayIcon::create(sample_setup(), recorder.handlers());
  ASSERT_TRUE(icon) << icon.error();
  HWND window = own_tray_window();
  ASSERT_NE(window, nullptr);

  using Kind = TrayEventKind;
  const std::vector<std::pair<UINT, TrayIconEvent>> cases = {
      {WM_LBUTTONDOWN, {Kind::Click, TrayButton::Left, TrayButtonState::Down}},
      {WM_LBUTTONUP, {Kind::Click, TrayButton::Left, TrayButtonState::Up}},
      {WM_LBUTTONDBLCLK, {Kind::DoubleClick, TrayButton::Left, TrayButtonState::Up}},
      {WM_RBUTTONDOWN, {Kind::Click, TrayButton::Right, TrayButtonState::Down}},
      {WM_RBUTTONUP, {Kind::Click, TrayButton::Right, TrayButtonState::Up}},
      {WM_MBUTTONUP, {Kind::Click, TrayButton::Middle, TrayButtonState::Up}},
      {WM_MOUSEMOVE, {Kind::Move, TrayButton::Left, TrayButtonState::Up}},
  };
  for (const auto& [message, event] : cases) send_mouse(window, message);
  send_mouse(window, NIN_SELECT);  // follows a left click; no second event
  ASSERT_TRUE(testsupport::wait_until([&] { return recorder.events().size() >= cases.size(); }));
  std::vector<TrayIconEvent> expected;
  for (const auto& c : cases) expected.push_back(c.second);
  EXPECT_EQ(recorder.events(), expected);
  EXPECT_TRUE(recorder.items().empty());
}

TEST(TrayIconWin32, MenuCommandsNameTheirItems) {
  Recorder recorder;
  auto icon = TrayIcon::create(sample_setup(), recorder.handlers());
  ASSERT_TRUE(icon) << icon.error();
  HWND window = own_tray_window();
  ASSERT_NE(window, nullptr);
  // Positions 1 to 4: show, check, a separator, quit; 9 is no item.
  for (const WPARAM position : {1, 2, 3, 4, 9}) PostMessageW(window, WM_COMMAND, MAKEWPARAM(position, 0), 0);
  ASSERT_TRUE(testsupport::wait_until([&] { return recorder.items().size() >= 3; }));
  EXPECT_EQ(recorder.items(), (std::vector<std::string>{"show", "check", "quit"}));
}

TEST(TrayIconWin32, TooltipAndMenuTexts) {
  auto icon = TrayIcon::create(sample_setup(), {});
  ASSERT_TRUE(icon) << icon.error();
  EXPECT_TRUE((*icon)->set_tooltip("Tolvane \xC2\xB7 2 updates available"));
  EXPECT_TRUE((*icon)->set_tooltip(std::string(300, 'x'))) << "a long tooltip is shortened";
  EXPECT_FALSE((*icon)->set_tooltip("\xFF"));
  EXPECT_TRUE((*icon)->set_item_text("quit", "Quit & go"));
  const Result<void> unknown = (*icon)->set_item_text("nothing", "x");
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error(), "the tray menu has no item \"nothing\"");
}

// The popup menu this process shows, while it shows one.
HWND own_menu_window() {
  struct Search {
    HWND found = nullptr;
  } search;
  EnumWindows(
      [](HWND window, LPARAM data) -> BOOL {
        DWORD process = 0;
        GetWindowThreadProcessId(window, &process);
        wchar_t name[64] = {};
        GetClassNameW(window, name, 64);
        if (process == GetCurrentProcessId() && std::wstring(name) == L"#32768" && IsWindowVisible(window)) {
          reinterpret_cast<Search*>(data)->found = window;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// The type flags of each item of the menu the icon opens on a right click; the menu is closed again.
std::vector<UINT> opened_menu_types(HWND tray_window) {
  PostMessageW(tray_window, kIconCallback, MAKEWPARAM(20, 20), MAKELPARAM(WM_CONTEXTMENU, kIconId));
  HWND menu_window = nullptr;
  EXPECT_TRUE(testsupport::wait_until([&] { return (menu_window = own_menu_window()) != nullptr; }));
  std::vector<UINT> types;
  if (menu_window == nullptr) return types;
  const auto menu = reinterpret_cast<HMENU>(SendMessageW(menu_window, MN_GETHMENU, 0, 0));
  for (int i = 0; menu != nullptr && i < GetMenuItemCount(menu); ++i) {
    MENUITEMINFOW item{};
    item.cbSize = sizeof(item);
    item.fMask = MIIM_FTYPE;
    if (GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &item)) types.push_back(item.fType);
  }
  PostMessageW(menu_window, WM_KEYDOWN, VK_ESCAPE, 0);
  PostMessageW(tray_window, WM_CANCELMODE, 0, 0);
  EXPECT_TRUE(testsupport::wait_until([&] { return own_menu_window() == nullptr; }));
  return types;
}

// In a right-to-left language the menu is mirrored: every item reads from the right and sits at
// the right edge. In a left-to-right one nothing is.
TEST(TrayIconWin32, AnArabicMenuIsMirrored) {
  TrayIconSetup arabic = sample_setup();
  arabic.menu = {TrayMenuItem::item("show", "\u0625\u0638\u0647\u0627\u0631 Tolvane"),
                 TrayMenuItem::item("check", "\u0627\u0644\u062a\u062d\u0642\u0642"), TrayMenuItem::separator_line(),
                 TrayMenuItem::item("quit", "\u0625\u0646\u0647\u0627\u0621 Tolvane")};
  for (const bool mirrored : {true, false}) {
    SCOPED_TRACE(mirrored ? "Arabic" : "English");
    auto icon = TrayIcon::create(mirrored ? arabic : sample_setup(), {});
    ASSERT_TRUE(icon) << icon.error();
    HWND window = own_tray_window();
    ASSERT_NE(window, nullptr);
    const std::vector<UINT> types = opened_menu_types(window);
    ASSERT_EQ(types.size(), 4u);
    for (const UINT type : types) {
      EXPECT_EQ((type & MFT_RIGHTORDER) != 0, mirrored) << type;
      EXPECT_EQ((type & MFT_RIGHTJUSTIFY) != 0, mirrored) << type;
    }
  }
}

}  // namespace
}  // namespace tolvane::platform
