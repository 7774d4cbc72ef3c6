#pragma once
// Files that survive a crash of the program or of the machine: bytes that are on the disk before
// the call returns, and a rename over an existing file that is on the disk when it returns.

#include <filesystem>
#include <string_view>

#include "base/result.h"

namespace tolvane::platform {

// Creates the file `path`, which must not exist yet, writes `bytes` to it and flushes them to the
// disk (fsync on Linux, FlushFileBuffers on Windows). A failed call removes what it created.
// The error is the system's text.
Result<void> write_new_file(const std::filesystem::path& path, std::string_view bytes);

// Renames the file `from` over `to` in one step, replacing an existing file, so that a reader
// finds the old file or the new one. Returns once the rename is on the disk: on Linux the folder
// is flushed after rename(2), on Windows MoveFileExW writes through
// (MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH). The error is the system's text.
Result<void> rename_over(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace tolvane::platform
