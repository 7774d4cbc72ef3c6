/*
 * Finds the user's and the system's folders from environment variables, with fixed fallbacks. The
 * data and configuration folders fall back to places below the home folder, which itself falls
 * back to the password database. Paths are worked out but not created or checked for existence
 * here.
 */
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/environment.h"
#include "platform/known_folders.h"
#include "system_error.h"

namespace tolvane::platform {
namespace fs = std::filesystem;
namespace {

// An environment variable that holds an absolute path; relative ones are ignored.
std::optional<fs::path> absolute_env(const char* name) {
  const std::optional<std::string> value = environment_variable(name);
  if (!value || value->empty()) return std::nullopt;
  fs::path path(*value);
  if (!path.is_absolute()) return std::nullopt;
  return path;
}

// Turns "/data//" into "/data" but keeps "/" whole, since an empty path would no longer mean the
// root.
fs::path without_trailing_separator(fs::path path) {
  std::string text = path.string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

}  // namespace

Result<fs::path> user_profile_folder() {
  if (auto home = absolute_env("HOME")) return without_trailing_separator(*home);
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf gives -1 when the system names no limit; 16 KiB is used then.
  std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  // The strings of entry point into buffer, so buffer must outlive their use. A user without an
  // entry gives rc 0 and a null found, hence both checks below.
  const int rc = getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found);
  if (rc != 0 || found == nullptr || found->pw_dir == nullptr || found->pw_dir[0] != '/') {
    return make_error("no home folder on this system");
  }
  return without_trailing_separator(found->pw_dir);
}

Result<fs::path> local_app_data_folder() {
  if (auto data = absolute_env("XDG_DATA_HOME")) return without_trailing_separator(*data);
  auto home = user_profile_folder();
  if (!home) return make_error(home.error());
  return *home / ".local" / "share";
}

Result<fs::path> roaming_app_data_folder() {
  if (auto config = absolute_env("XDG_CONFIG_HOME")) return without_trailing_separator(*config);
  auto home = user_profile_folder();
  if (!home) return make_error(home.error());
  return *home / ".config";
}

Result<fs::path> temp_folder() {
  if (auto tmp = absolute_env("TMPDIR")) return without_trailing_separator(*tmp);
  return fs::path("/tmp");
}

// Follows XDG_DATA_HOME through local_app_data_folder; with only HOME=/home/u set, the result is
// /home/u/.local/share/Programs.
Result<fs::path> user_programs_folder() {
  auto local = local_app_data_folder();
  if (!local) return make_error(local.error());
  return *local / "Programs";
}

Result<fs::path> system_fonts_folder() { return fs::path("/usr/share/fonts"); }

Result<fs::path> executable_path() {
  std::vector<char> buffer(4096);
  for (;;) {
    const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n < 0) return make_error("couldn't read the program's path (" + last_system_error_text() + ")");
    // readlink cuts a long path silently and adds no terminating zero. A result that fills the
    // buffer may therefore be cut, so 4096 bytes read into 4096 leads to another try with 8192.
    if (static_cast<std::size_t>(n) < buffer.size())
      return fs::path(std::string(buffer.data(), static_cast<std::size_t>(n)));
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace tolvane::platform
