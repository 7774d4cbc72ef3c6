#include "platform/shell.h"

#include <windows.h>
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>

#include <string>

#include "system_error.h"
#include "win32_text.h"

namespace tolvane::platform {

namespace {

std::string hresult_text(HRESULT result) { return system_error_text(static_cast<unsigned long>(result)); }

}  // namespace

Result<void> open_for_user(std::string_view target) {
  const std::optional<std::wstring> wide = widen(target);
  if (!wide) return make_error("the address isn't valid text");
  const auto code =
      reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, L"open", wide->c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  // ShellExecuteW reports success as a value above 32.
  if (code <= 32) return make_error(system_error_text(static_cast<unsigned long>(GetLastError())));
  return {};
}

Result<void> reveal_in_file_manager(const std::filesystem::path& file) {
  const std::wstring path = std::filesystem::path(file).make_preferred().native();
  // The shell's item lists need COM on this thread; a thread that already has it keeps its mode.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  PIDLIST_ABSOLUTE item = nullptr;
  HRESULT result = SHParseDisplayName(path.c_str(), nullptr, &item, 0, nullptr);
  if (SUCCEEDED(result)) {
    result = SHOpenFolderAndSelectItems(item, 0, nullptr, 0);
    CoTaskMemFree(item);
  }
  if (SUCCEEDED(com)) CoUninitialize();
  if (FAILED(result)) return make_error(hresult_text(result));
  return {};
}

}  // namespace tolvane::platform
