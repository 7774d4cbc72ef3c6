#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "platform/character_keys.h"

namespace tolvane::platform {
namespace {

std::vector<UINT>* g_seen = nullptr;

LRESULT CALLBACK recording(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (g_seen != nullptr && (message == WM_KEYDOWN || message == WM_KEYUP || message == WM_SYSKEYDOWN ||
                            message == WM_SYSKEYUP || message == WM_CHAR)) {
    g_seen->push_back(message == WM_CHAR ? static_cast<UINT>(0x10000 | wparam) : static_cast<UINT>(wparam));
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

// A key message as the message loop dispatches it, after TranslateMessage made its character.
void dispatch(HWND window, UINT message, WPARAM key, LPARAM scan) {
  MSG msg{window, message, key, (scan << 16) | 1, 0, {}};
  if (message == WM_KEYUP || message == WM_SYSKEYUP) msg.lParam |= 0xC0000000;
  TranslateMessage(&msg);
  DispatchMessageW(&msg);
  MSG made{};
  while (PeekMessageW(&made, window, WM_CHAR, WM_CHAR, PM_REMOVE)) DispatchMessageW(&made);
}

// Characters that come as VK_PACKET (on-screen keyboards, input methods) reach the window as their
// characters alone; real keys, and their characters, as before.
TEST(CharacterKeysWin32, PacketKeysAreHeldBackAndTheirCharactersArrive) {
  WNDCLASSW type{};
  type.lpfnWndProc = &recording;
  type.hInstance = GetModuleHandleW(nullptr);
  type.lpszClassName = L"TolvaneCharacterKeysTest";
  ASSERT_NE(RegisterClassW(&type), 0);
  HWND window = CreateWindowExW(0, type.lpszClassName, L"keys", WS_OVERLAPPED, 0, 0, 100, 100, nullptr, nullptr,
                                type.hInstance, nullptr);
  ASSERT_NE(window, nullptr);
  keep_character_keys_out(window);
  std::vector<UINT> seen;
  g_seen = &seen;
  // "6" sent as such carries 0x36 where a scan code goes: the right Shift's.
  dispatch(window, WM_KEYDOWN, VK_PACKET, L'6');
  dispatch(window, WM_KEYUP, VK_PACKET, L'6');
  dispatch(window, WM_KEYDOWN, 'A', 0x1E);
  dispatch(window, WM_KEYUP, 'A', 0x1E);
  g_seen = nullptr;
  DestroyWindow(window);
  UnregisterClassW(type.lpszClassName, type.hInstance);
  const std::vector<UINT> expected = {0x10000 | L'6', 'A', 0x10000 | L'a', 'A'};
  EXPECT_EQ(seen, expected);
}

}  // namespace
}  // namespace tolvane::platform
