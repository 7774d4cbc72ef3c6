#pragma once
// Sets when a file or a folder was last written, for tests of code that goes by the age of files.
// std::filesystem::last_write_time cannot set it on a folder on Windows.

#include <filesystem>

namespace tolvane::testsupport {

// Throws std::filesystem::filesystem_error when the time cannot be set.
void set_last_write_time(const std::filesystem::path& path, std::filesystem::file_time_type time);

}  // namespace tolvane::testsupport
