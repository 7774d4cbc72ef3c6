/*
 * Writes new files and moves them over existing ones, flushing to the disk before a call reports
 * success. Both public calls ask refused first, so a test's fault stops them before a file is
 * touched. Failures come back as the system's error text, which has to be fetched before another
 * system call replaces the thread's last error.
 */
#include <windows.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "durable_file_testing.h"
#include "platform/durable_file.h"
#include "system_error.h"

namespace tolvane::platform {

namespace {

// A test's failing disk (durable_file_testing.h): the error Windows gives for the fault.
std::optional<std::string> refused(const std::filesystem::path& target) {
  const std::optional<testing::DiskFault> fault = testing::disk_fault_at(target);
  if (!fault) return std::nullopt;
  return system_error_text(*fault == testing::DiskFault::Full ? ERROR_DISK_FULL : ERROR_SHARING_VIOLATION);
}

bool write_all(HANDLE file, std::string_view bytes) {
  while (!bytes.empty()) {
    // WriteFile counts in 32 bits, so a plain cast of 4 GiB would ask for 0 bytes. With the cap,
    // 2.5 GiB goes out as 1, 1 and 0.5 GiB when the writes are complete.
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
    DWORD written = 0;
    if (!WriteFile(file, bytes.data(), chunk, &written, nullptr)) return false;
    bytes.remove_prefix(written);
  }
  // Empty input skips the loop but is still flushed.
  return FlushFileBuffers(file) != 0;
}

}  // namespace

Result<void> write_new_file(const std::filesystem::path& path, std::string_view bytes) {
  if (std::optional<std::string> error = refused(path)) return make_error(std::move(*error));
  const std::wstring name = std::filesystem::path(path).make_preferred().native();
  // No sharing: nobody reads a file that is still being written.
  HANDLE file = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return make_error(last_system_error_text());
  const bool written = write_all(file, bytes);
  // Saved before CloseHandle, which may overwrite the last error.
  const DWORD write_error = GetLastError();
  const bool closed = CloseHandle(file) != 0;
  if (written && closed) return {};
  const std::string text = system_error_text(written ? GetLastError() : write_error);
  // CREATE_NEW fails on an existing name, so the half-written file deleted here is the one this
  // call made.
  DeleteFileW(name.c_str());
  return make_error(text);
}

Result<void> rename_over(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (std::optional<std::string> error = refused(to)) return make_error(std::move(*error));
  const std::wstring source = std::filesystem::path(from).make_preferred().native();
  const std::wstring target = std::filesystem::path(to).make_preferred().native();
  // Without MOVEFILE_COPY_ALLOWED a move to another volume fails instead of turning into a copy.
  if (!MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return make_error(last_system_error_text());
  }
  return {};
}

}  // namespace tolvane::platform
