#pragma once
// The text of a path for messages and for an installation's location: as it is when it is valid
// Unicode, else with replacement characters.

#include <filesystem>
#include <string>
#include <string_view>

#include "native/path_text.h"

namespace tolvane::native {

inline std::string install_path_text(const std::filesystem::path& path) { return path_text(path); }

// The path of a UTF-8 text (the registry's and the settings' texts are UTF-8).
inline std::filesystem::path install_path_from_utf8(std::string_view text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

}  // namespace tolvane::native
