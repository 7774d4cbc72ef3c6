/*
 * Creates an empty file in one atomic step and reports a name already in use as Exists, apart from
 * real errors, so callers racing for a name needn't check for it first.
 */
#include <windows.h>

#include "platform/new_file.h"
#include "system_error.h"

namespace tolvane::platform {

Result<NewFile> create_new_file(const std::filesystem::path& path) {
  // CREATE_NEW fails on any existing name, a link included, without following it.
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) return NewFile::Exists;
    return make_error(system_error_text(error));
  }
  // The handle served only to create the file, which stays behind empty.
  CloseHandle(file);
  return NewFile::Created;
}

}  // namespace tolvane::platform
