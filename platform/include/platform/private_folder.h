#pragma once
// A folder in the temporary folder that only this user can reach, kept from run to run.
// Windows: {temporary folder}\{name}; the temporary folder is the user's own there.
// Linux: {temporary folder}/{name}-{user id}, created with mode 0700; since /tmp is shared, an
// existing entry of that name is used only when it is a real folder owned by this user, and its
// mode is narrowed to 0700 when others could reach it.

#include <filesystem>
#include <string_view>

#include "base/result.h"

namespace tolvane::platform {

Result<std::filesystem::path> private_temp_folder(std::string_view name);

}  // namespace tolvane::platform
