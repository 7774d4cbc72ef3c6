#pragma once
// The log files in the "logs" folder of the per-user data root: "tolvane.log" for this run,
// "tolvane.1.log" and "tolvane.2.log" for the two before, and a one-time import of the files of
// the older product name ("brindle-launcher.log" and its two generations), which stay untouched.

#include <filesystem>
#include <fstream>
#include <memory>
#include <string_view>

#include "base/result.h"
#include "logging.h"
#include "native/store/store.h"

namespace tolvane::launcher {

inline constexpr std::string_view kLogMigrationMarker = ".tolvane-log-migration";
inline constexpr std::string_view kLogMigrationText = "Previous log names imported; originals retained.\n";

// folder/"tolvane.log" for generation 0, folder/"tolvane.{n}.log" otherwise.
std::filesystem::path log_file_name(const std::filesystem::path& folder, int n);
// The same for the older name "brindle-launcher".
std::filesystem::path old_log_file_name(const std::filesystem::path& folder, int n);

// Copies each old generation that is a regular file (links are not followed) into the new name of
// the same generation, unless that name exists already; writes the marker last, so that an import
// that failed half-way is tried again at the next start. Nothing happens once the marker exists.
Result<void> import_old_logs(const std::filesystem::path& folder);

// "tolvane.1.log" becomes "tolvane.2.log" (replacing it), then "tolvane.log" becomes "tolvane.1.log".
Result<void> rotate_logs(const std::filesystem::path& folder);

// Opens `path` for writing, emptied, without a buffer: each record is one write.
Result<std::unique_ptr<std::ofstream>> open_log_file(const std::filesystem::path& path);

// The whole set-up: the logs folder, the import, the rotation, the new file, and the buffered
// lines (with a note of those dropped) flushed into it. Returns the file's path; the error is
// "{logs folder}: {error}".
Result<std::filesystem::path> set_up_log_file(LoggerState& state, const native::UserDirs& dirs);

}  // namespace tolvane::launcher
