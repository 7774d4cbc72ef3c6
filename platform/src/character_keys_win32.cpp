#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

#include "platform/character_keys.h"

namespace tolvane::platform {

namespace {

constexpr UINT_PTR kSubclassId = 0x4b455953;  // "KEYS"

LRESULT CALLBACK without_character_keys(HWND window, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR, DWORD_PTR) {
  const bool key = message == WM_KEYDOWN || message == WM_KEYUP || message == WM_SYSKEYDOWN || message == WM_SYSKEYUP;
  // The message loop has already made its WM_CHAR (TranslateMessage comes before dispatch).
  if (key && wparam == VK_PACKET) return 0;
  if (message == WM_NCDESTROY) RemoveWindowSubclass(window, &without_character_keys, kSubclassId);
  return DefSubclassProc(window, message, wparam, lparam);
}

}  // namespace

void keep_character_keys_out(void* native_window) {
  if (native_window == nullptr) return;
  SetWindowSubclass(static_cast<HWND>(native_window), &without_character_keys, kSubclassId, 0);
}

}  // namespace tolvane::platform
