/*
 * Provides a temporary folder for each user, creating it or accepting an existing one after
 * checking its type, owner and mode.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/known_folders.h"
#include "platform/private_folder.h"
#include "system_error.h"

namespace tolvane::platform {

Result<std::filesystem::path> private_temp_folder(std::string_view name) {
  Result<std::filesystem::path> temp = temp_folder();
  if (!temp) return make_error(temp.error());
  const uid_t user = getuid();
  // The user id keeps users apart: "app" for user 1000 becomes "app-1000".
  const std::filesystem::path folder = *temp / (std::string(name) + "-" + std::to_string(user));
  const std::string text = folder.native();
  if (mkdir(text.c_str(), 0700) != 0 && errno != EEXIST) {
    return make_error("couldn't create " + text + " (" + last_system_error_text() + ")");
  }
  struct stat info {};
  // lstat() looks at a symbolic link itself, so a link planted under this name fails the directory
  // test.
  if (lstat(text.c_str(), &info) != 0) {
    return make_error("couldn't inspect " + text + " (" + last_system_error_text() + ")");
  }
  if (!S_ISDIR(info.st_mode) || info.st_uid != user) return make_error(text + " isn't a private folder of this user");
  // Mode 0755 leaves 055 under the mask, so it is narrowed to 0700.
  if ((info.st_mode & 077) != 0 && chmod(text.c_str(), 0700) != 0) {
    return make_error("couldn't make " + text + " private (" + last_system_error_text() + ")");
  }
  return folder;
}

}  // namespace tolvane::platform
