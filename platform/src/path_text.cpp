/*
 * Converts between UTF-8 text and filesystem paths, whichever unit size the platform's paths use.
 */
#include "platform/path_text.h"

#include "base/utf8.h"
#include "platform/utf16.h"

namespace tolvane::platform {

std::filesystem::path utf8_path(std::string_view text) {
  // The char8_t string makes the path constructor read the bytes as UTF-8; plain char would mean
  // the native narrow encoding, which can differ on Windows.
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

std::string path_text(const std::filesystem::path& path) {
  using Unit = std::filesystem::path::value_type;
  const auto& units = path.native();
  if constexpr (sizeof(Unit) == 1) {
    return to_valid_utf8(std::string_view(reinterpret_cast<const char*>(units.data()), units.size()));
  } else {
    // UTF-16 that may hold unpaired surrogates; they become U+FFFD.
    return utf16_to_utf8(std::u16string_view(reinterpret_cast<const char16_t*>(units.data()), units.size()));
  }
}

}  // namespace tolvane::platform
