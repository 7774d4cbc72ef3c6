#include "testsupport/paths.h"

#include <cstdlib>
#include <optional>
#include <system_error>

#include "platform/environment.h"

namespace tolvane::testsupport {
namespace {

namespace fs = std::filesystem;

// The folder named by the environment variable `name`, when it names one this process can see: a
// Unix path handed to a Windows build under Wine may not resolve from every drive.
std::optional<fs::path> folder_from_environment(const char* name) {
  const std::optional<std::string> value = platform::environment_variable(name);
  if (!value || value->empty()) return std::nullopt;
  std::error_code ec;
  const fs::path folder(*value);
  if (!fs::is_directory(folder, ec)) return std::nullopt;
  return folder;
}

// The checkout that holds the working folder (tests run in their library's source folder).
std::optional<fs::path> checkout_above_working_folder() {
  std::error_code ec;
  fs::path folder = fs::current_path(ec);
  if (ec) return std::nullopt;
  while (true) {
    if (fs::exists(folder / "testsupport" / "include" / "testsupport" / "paths.h", ec)) return folder;
    if (!folder.has_relative_path()) return std::nullopt;
    folder = folder.parent_path();
  }
}

}  // namespace

fs::path source_dir() {
  if (std::optional<fs::path> folder = folder_from_environment("TOLVANE_SOURCE_DIR")) return *folder;
  if (std::optional<fs::path> folder = checkout_above_working_folder()) return *folder;
  return fs::current_path();
}

}  // namespace tolvane::testsupport
