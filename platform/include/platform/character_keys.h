#pragma once
// Characters that arrive as such, without a key of their own.
//
// | system  | how                                                                               |
// |---------|-----------------------------------------------------------------------------------|
// | Linux   | nothing: X sends a typed character with the key that typed it, or none            |
// | Windows | the window's WM_KEYDOWN and WM_KEYUP for VK_PACKET are held back from the window |
//
// On-screen keyboards, input methods and remote-input tools send a character as the key VK_PACKET,
// whose message carries the character where a key's scan code would be. The window toolkit reads
// that as a key by scan code: a "6" becomes a press of the right Shift that is never let go, a space
// a press of D, other letters function keys. The character itself comes as WM_CHAR, made from the
// key message before the window sees it, and is all the window needs.

namespace tolvane::platform {

// Keeps VK_PACKET key messages from `native_window` (an HWND on Windows); its characters still
// arrive. Call on the window's thread, once, after the window is made.
void keep_character_keys_out(void* native_window);

}  // namespace tolvane::platform
