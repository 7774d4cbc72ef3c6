#pragma once
// Unicode White_Space: the test, trimming at either end and the search for the first one.

#include <cstddef>
#include <string_view>

namespace tolvane {

// The characters of the Unicode White_Space property: the one definition of white space that
// trimming, word splitting and the search's word starts all go by. Inline, since the search asks it
// of every character it compares.
constexpr bool is_unicode_whitespace(char32_t c) {
  if (c < 0x80) return c == 0x20 || (c >= 0x09 && c <= 0x0D);
  return c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 ||
         c == 0x202F || c == 0x205F || c == 0x3000;
}

// Drops White_Space characters from the start, from the end, or from both ends. Trimming stops at
// the first byte that is not part of a valid character, so a character is never split.
std::string_view trim_unicode_whitespace_start(std::string_view text);
std::string_view trim_unicode_whitespace_end(std::string_view text);
std::string_view trim_unicode_whitespace(std::string_view text);

// Byte offset of the first White_Space character, or npos when there is none. Invalid bytes are
// stepped over one at a time and never count as white space.
std::size_t find_unicode_whitespace(std::string_view text);

}  // namespace tolvane
