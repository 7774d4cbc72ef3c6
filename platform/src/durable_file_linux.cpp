#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>
#include <utility>

#include "durable_file_testing.h"
#include "platform/durable_file.h"
#include "system_error.h"

namespace tolvane::platform {

namespace {

// Writes all of `bytes` and flushes them to the disk; on failure errno says why.
// A test's failing disk (durable_file_testing.h): the error Linux gives for the fault.
std::optional<std::string> refused(const std::filesystem::path& target) {
  const std::optional<testing::DiskFault> fault = testing::disk_fault_at(target);
  if (!fault) return std::nullopt;
  return system_error_text(*fault == testing::DiskFault::Full ? ENOSPC : EBUSY);
}

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return ::fsync(fd) == 0;
}

}  // namespace

Result<void> write_new_file(const std::filesystem::path& path, std::string_view bytes) {
  if (std::optional<std::string> error = refused(path)) return make_error(std::move(*error));
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return make_error(last_system_error_text());
  const bool written = write_all(fd, bytes);
  const int write_error = errno;
  const bool closed = ::close(fd) == 0;
  if (written && closed) return {};
  const std::string text = system_error_text(static_cast<unsigned long>(written ? errno : write_error));
  ::unlink(path.c_str());
  return make_error(text);
}

Result<void> rename_over(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (std::optional<std::string> error = refused(to)) return make_error(std::move(*error));
  if (::rename(from.c_str(), to.c_str()) != 0) return make_error(last_system_error_text());
  // The new name lives in the folder's own data; without this a crash may bring back the old one.
  // The rename itself has happened, so a folder that cannot be flushed is not a failure.
  std::filesystem::path folder = to.parent_path();
  if (folder.empty()) folder = ".";
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    (void)::fsync(fd);
    ::close(fd);
  }
  return {};
}

}  // namespace tolvane::platform
