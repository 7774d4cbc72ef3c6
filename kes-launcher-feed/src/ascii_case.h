#pragma once
// ASCII letter case for texts of fixed formats (digests), shared by the channel and address readers.

#include <algorithm>
#include <string>
#include <string_view>

namespace tolvane::feed {

constexpr char lower_ascii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The text with "A" to "Z" turned to "a" to "z"; every other byte as it is.
inline std::string lower_ascii_letters(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), lower_ascii);
  return out;
}

}  // namespace tolvane::feed
