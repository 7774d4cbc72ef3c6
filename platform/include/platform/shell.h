#pragma once
// Handing things to the desktop for the person at the computer: opening an address or a folder
// with the program the user chose for it, and showing a file selected in the file manager.

#include <filesystem>
#include <string_view>

#include "base/result.h"

namespace tolvane::platform {

// Opens a web address or a folder with the user's default program and returns once it was handed
// on. The caller decides what may be opened. The error is the system's text.
Result<void> open_for_user(std::string_view target);

// Shows `file` selected in its folder in the file manager; where no file manager answers the
// request, opens the folder instead. The error is the system's text.
Result<void> reveal_in_file_manager(const std::filesystem::path& file);

}  // namespace tolvane::platform
