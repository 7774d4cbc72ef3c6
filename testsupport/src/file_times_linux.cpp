/*
 * Sets a path's modification time through the standard library, which throws on failure.
 */
#include "testsupport/file_times.h"

namespace tolvane::testsupport {

void set_last_write_time(const std::filesystem::path& path, std::filesystem::file_time_type time) {
  std::filesystem::last_write_time(path, time);
}

}  // namespace tolvane::testsupport
