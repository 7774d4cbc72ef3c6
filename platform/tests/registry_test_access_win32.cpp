/*
 * Calls the Win32 registry API directly, converting each UTF-8 path, name and text to UTF-16
 * first. HKCU work uses the default view, while HKLM work adds a view flag, so that the 64-bit and
 * 32-bit trees are written and cleared separately.
 */
#include <windows.h>

#include <vector>

#include "registry_test_access.h"

namespace tolvane::platform::test {
namespace {

std::wstring wide(const std::string& text) {
  // The length -1 makes both calls count the terminating NUL: "ab" gives n = 3, and out.data() is
  // a terminated string.
  const int n = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
  std::vector<wchar_t> out(static_cast<std::size_t>(n));
  MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, out.data(), n);
  return out.data();
}

REGSAM view(bool bits32) { return bits32 ? KEY_WOW64_32KEY : KEY_WOW64_64KEY; }

}  // namespace

void delete_user_key_tree(const std::string& path) {
  RegDeleteTreeW(HKEY_CURRENT_USER, wide(path).c_str());
  RegDeleteKeyW(HKEY_CURRENT_USER, wide(path).c_str());
  const auto slash = path.rfind('\\');
  // RegDeleteKeyW refuses a key that still has subkeys, which is what keeps others' keys.
  if (slash != std::string::npos) RegDeleteKeyW(HKEY_CURRENT_USER, wide(path.substr(0, slash)).c_str());
}

bool write_machine_text(bool bits32, const std::string& path, const std::string& name, const std::string& text) {
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, wide(path).c_str(), 0, nullptr, 0, KEY_WRITE | view(bits32), nullptr, &key,
                      nullptr) != ERROR_SUCCESS) {
    return false;
  }
  const std::wstring value = wide(text);
  // The size is in bytes and includes the NUL: "ab" is stored as (2 + 1) * 2 = 6 bytes.
  const LSTATUS status =
      RegSetValueExW(key, wide(name).c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                     static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(key);
  return status == ERROR_SUCCESS;
}

void delete_machine_key_tree(bool bits32, const std::string& path) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, wide(path).c_str(), 0, KEY_ALL_ACCESS | view(bits32), &key) == ERROR_SUCCESS) {
    // A null subkey empties the opened key but leaves the key itself, which RegDeleteKeyExW below
    // removes.
    RegDeleteTreeW(key, nullptr);
    RegCloseKey(key);
  }
  RegDeleteKeyExW(HKEY_LOCAL_MACHINE, wide(path).c_str(), view(bits32), 0);
}

}  // namespace tolvane::platform::test
