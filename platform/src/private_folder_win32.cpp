/*
 * Joins the name, read as UTF-8, to the temporary folder's path, passing on a failure to find that
 * folder.
 */
#include "platform/known_folders.h"
#include "platform/private_folder.h"

namespace tolvane::platform {

Result<std::filesystem::path> private_temp_folder(std::string_view name) {
  Result<std::filesystem::path> temp = temp_folder();
  if (!temp) return make_error(temp.error());
  return *temp / std::filesystem::path(std::u8string(name.begin(), name.end()));
}

}  // namespace tolvane::platform
