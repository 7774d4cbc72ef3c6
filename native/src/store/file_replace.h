#pragma once
// Putting a finished file in place of another in one step.

#include <filesystem>
#include <system_error>

namespace tolvane::native {

// Renames `from` over `to`. On Windows the rename fails while another handle holds the target
// without delete sharing (a reader, or another writer's rename in flight); such holds are brief,
// so it is tried again for about half a second before the error is given.
std::error_code replace_file(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace tolvane::native
