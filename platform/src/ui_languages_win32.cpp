/*
 * Asks Windows for the user's preferred display languages and returns them as UTF-8 names in the
 * system's order, and names threads where the system can. A failed query gives an empty list.
 */
#include "platform/ui_languages.h"

#include <windows.h>

#include <string_view>

namespace tolvane::platform {
namespace {

// Strict: text with a lone surrogate gives an empty string, which preferred_ui_languages leaves
// out.
std::string to_utf8(const wchar_t* text, int length) {
  const int size = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, length, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return {};
  std::string out(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, length, out.data(), size, nullptr, nullptr);
  return out;
}

std::wstring to_wide(std::string_view text) {
  const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  if (size <= 0) return {};
  std::wstring out(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size);
  return out;
}

}  // namespace

std::vector<std::string> preferred_ui_languages() {
  ULONG count = 0;
  ULONG size = 0;
  // With no buffer the call only reports the size needed, in characters, terminators included.
  if (!GetUserPreferredUILanguages(MUI_LANGUAGE_NAME, &count, nullptr, &size) || size == 0) return {};
  std::wstring buffer(size, L'\0');
  if (!GetUserPreferredUILanguages(MUI_LANGUAGE_NAME, &count, buffer.data(), &size)) return {};
  // A list of NUL-terminated names, ended by an empty name.
  std::vector<std::string> languages;
  const wchar_t* name = buffer.c_str();
  while (name < buffer.c_str() + buffer.size() && *name) {
    const int length = lstrlenW(name);
    std::string utf8 = to_utf8(name, length);
    if (!utf8.empty()) languages.push_back(std::move(utf8));
    // For "de-DE", NUL, "en-US", NUL, NUL the length is 5, so the step of 6 lands on "en-US" and
    // the next one on the closing NUL.
    name += length + 1;
  }
  return languages;
}

void name_current_thread(const char* name) {
  // SetThreadDescription exists from Windows 10 1607 on; older systems simply keep no name.
  using SetDescription = HRESULT(WINAPI*)(HANDLE, PCWSTR);
  // Takes no reference on the module, so there is nothing to free.
  HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
  if (!kernel) return;
  auto set_description =
      reinterpret_cast<SetDescription>(reinterpret_cast<void*>(GetProcAddress(kernel, "SetThreadDescription")));
  if (set_description) set_description(GetCurrentThread(), to_wide(name).c_str());
}

}  // namespace tolvane::platform
