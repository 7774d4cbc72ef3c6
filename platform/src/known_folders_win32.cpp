#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

#include <string>

#include "platform/known_folders.h"
#include "system_error.h"

namespace tolvane::platform {
namespace fs = std::filesystem;
namespace {

Result<fs::path> known_folder(REFKNOWNFOLDERID id, const char* what) {
  PWSTR raw = nullptr;
  const HRESULT hr = SHGetKnownFolderPath(id, 0, nullptr, &raw);
  // The shell allocates the text even on some failures; free it at once either way.
  std::wstring path = SUCCEEDED(hr) && raw != nullptr ? std::wstring(raw) : std::wstring();
  CoTaskMemFree(raw);
  if (FAILED(hr) || path.empty()) {
    return make_error(std::string("no ") + what + " folder on this system (" +
                      system_error_text(static_cast<unsigned long>(hr)) + ")");
  }
  return fs::path(path);
}

}  // namespace

Result<fs::path> local_app_data_folder() { return known_folder(FOLDERID_LocalAppData, "local application-data"); }
Result<fs::path> roaming_app_data_folder() { return known_folder(FOLDERID_RoamingAppData, "roaming application-data"); }
Result<fs::path> user_programs_folder() {
  auto programs = known_folder(FOLDERID_UserProgramFiles, "per-user programs");
  if (programs) return programs;
  // Some systems do not know this folder id; it is defined as {LocalAppData}\Programs.
  auto local = local_app_data_folder();
  if (!local) return make_error(programs.error());
  return *local / "Programs";
}
Result<fs::path> system_fonts_folder() { return known_folder(FOLDERID_Fonts, "fonts"); }
Result<fs::path> user_profile_folder() { return known_folder(FOLDERID_Profile, "user profile"); }

Result<fs::path> temp_folder() {
  wchar_t buffer[MAX_PATH + 2];
  const DWORD n = GetTempPathW(MAX_PATH + 2, buffer);
  if (n == 0 || n > MAX_PATH + 1) {
    return make_error("no temporary folder on this system (" + last_system_error_text() + ")");
  }
  std::wstring path(buffer, n);
  // The system ends the path with a separator; keep one only for a drive's root ("C:\").
  while (path.size() > 3 && (path.back() == L'\\' || path.back() == L'/')) path.pop_back();
  return fs::path(path);
}

Result<fs::path> executable_path() {
  // Long paths can exceed MAX_PATH: grow until the name fits.
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return make_error("couldn't read the program's path (" + last_system_error_text() + ")");
    if (n < buffer.size()) {
      buffer.resize(n);
      return fs::path(buffer);
    }
    if (buffer.size() >= 32768 * 2) return make_error("couldn't read the program's path (it is too long)");
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace tolvane::platform
