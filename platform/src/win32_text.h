#pragma once
// Wide-string forms of the UTF-8 <-> UTF-16 conversions, for the Win32 implementation files only.

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

#include "platform/utf16.h"

namespace tolvane::platform {

inline std::optional<std::wstring> widen(std::string_view utf8) {
  auto wide = utf8_to_utf16(utf8);
  if (!wide) return std::nullopt;
  return std::wstring(wide->begin(), wide->end());
}

inline std::string narrow(std::wstring_view wide) {
  return utf16_to_utf8(std::u16string_view(reinterpret_cast<const char16_t*>(wide.data()), wide.size()));
}

}  // namespace tolvane::platform
