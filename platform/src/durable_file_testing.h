#pragma once
// The seam through which tests make the disk under a folder refuse the durable writes
// (testsupport's FailingDisk); the program never sets it. Each system's write_new_file and
// rename_over ask it first and fail with the system's own error for the fault.

#include <filesystem>
#include <optional>

namespace tolvane::platform::testing {

enum class DiskFault {
  Full,  // no space left: ENOSPC on Linux, ERROR_DISK_FULL on Windows
  Busy,  // the file is held by another program: EBUSY on Linux, ERROR_SHARING_VIOLATION on Windows
};

// From now on every write of a new file and every rename onto a file in `folder` or below fails
// with `fault`; none heals the folder. One folder at a time.
void set_disk_fault(const std::filesystem::path& folder, std::optional<DiskFault> fault);

// The fault set for the folder that holds `target`, if any.
std::optional<DiskFault> disk_fault_at(const std::filesystem::path& target);

}  // namespace tolvane::platform::testing
