#include "platform/environment.h"

#include <windows.h>

#include "platform/utf16.h"
#include "win32_text.h"

namespace tolvane::platform {

std::optional<std::string> environment_variable(std::string_view name) {
  const std::optional<std::wstring> wide_name = widen(name);
  if (!wide_name || wide_name->empty()) return std::nullopt;
  std::wstring value(64, L'\0');
  for (;;) {
    SetLastError(ERROR_SUCCESS);
    const DWORD length = GetEnvironmentVariableW(wide_name->c_str(), value.data(), static_cast<DWORD>(value.size()));
    if (length == 0) {
      // Zero is both "unset" and "set to the empty text"; only the error code tells them apart.
      if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
      return std::string();
    }
    if (length < value.size()) {
      value.resize(length);
      break;
    }
    value.resize(length);  // the size it asks for counts the terminating zero
  }
  return utf16_to_utf8_strict(std::u16string_view(reinterpret_cast<const char16_t*>(value.data()), value.size()));
}

}  // namespace tolvane::platform
