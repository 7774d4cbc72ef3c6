#pragma once
// The text of a path for messages and for an installation's location: as it is when it is valid
// Unicode, else with replacement characters.

#include <filesystem>
#include <string>
#include <string_view>

#include "native/text.h"
#include "platform/utf16.h"

namespace tolvane::native {

// A template, so that only the branch for this system's path units is compiled.
template <typename Unit>
std::string path_units_text(const std::basic_string<Unit>& units) {
  if constexpr (sizeof(Unit) == 1) {
    return to_valid_utf8(std::string_view(reinterpret_cast<const char*>(units.data()), units.size()));
  } else {
    return platform::utf16_to_utf8(std::u16string_view(reinterpret_cast<const char16_t*>(units.data()), units.size()));
  }
}

inline std::string install_path_text(const std::filesystem::path& path) { return path_units_text(path.native()); }

// The path of a UTF-8 text (the registry's and the settings' texts are UTF-8).
inline std::filesystem::path install_path_from_utf8(std::string_view text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

}  // namespace tolvane::native
