#include <windows.h>

#include <chrono>
#include <cstdint>
#include <system_error>

#include "testsupport/file_times.h"

namespace tolvane::testsupport {

void set_last_write_time(const std::filesystem::path& path, std::filesystem::file_time_type time) {
  namespace fs = std::filesystem;
  // The runtime's own setter opens the path without backup semantics, which a folder needs.
  const HANDLE handle =
      CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    throw fs::filesystem_error("cannot open to set its file time", path,
                               std::error_code(static_cast<int>(GetLastError()), std::system_category()));
  }
  // FILETIME counts 100 ns steps; the offset from now carries over whatever epoch the clock has.
  FILETIME now_time;
  GetSystemTimeAsFileTime(&now_time);
  const auto offset = std::chrono::duration_cast<std::chrono::duration<std::int64_t, std::ratio<1, 10000000>>>(
      time - fs::file_time_type::clock::now());
  ULARGE_INTEGER value;
  value.LowPart = now_time.dwLowDateTime;
  value.HighPart = now_time.dwHighDateTime;
  value.QuadPart += static_cast<std::uint64_t>(offset.count());
  FILETIME written;
  written.dwLowDateTime = value.LowPart;
  written.dwHighDateTime = value.HighPart;
  const bool ok = SetFileTime(handle, nullptr, nullptr, &written) != 0;
  const DWORD error = GetLastError();
  CloseHandle(handle);
  if (!ok) {
    throw fs::filesystem_error("cannot set file time", path,
                               std::error_code(static_cast<int>(error), std::system_category()));
  }
}

}  // namespace tolvane::testsupport
