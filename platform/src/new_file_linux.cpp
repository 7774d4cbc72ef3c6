#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/new_file.h"
#include "system_error.h"

namespace tolvane::platform {

Result<NewFile> create_new_file(const std::filesystem::path& path) {
  // O_EXCL fails on any existing name, a dangling link included, and never follows a link.
  int fd = -1;
  do {
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    if (errno == EEXIST) return NewFile::Exists;
    return make_error(last_system_error_text());
  }
  ::close(fd);
  return NewFile::Created;
}

}  // namespace tolvane::platform
