#pragma once
// UTF-8 decoding and Unicode White_Space handling shared by the text readers of the model.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tolvane {

constexpr bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

// True for a non-empty text made only of the ASCII digits 0 to 9.
bool is_ascii_digits(std::string_view text);

// One decoded character: its code point and how many bytes it took.
struct Utf8Char {
  char32_t code_point = 0;
  std::size_t length = 0;
};

// Decodes the character that starts at byte `pos`; none for an invalid or truncated sequence,
// an overlong form, a surrogate or a value above U+10FFFF.
std::optional<Utf8Char> decode_utf8_at(std::string_view text, std::size_t pos);

bool is_valid_utf8(std::string_view text);
// The text with every ill-formed UTF-8 sequence replaced by U+FFFD (for messages).
std::string to_valid_utf8(std::string_view text);

// The characters of the Unicode White_Space property.
bool is_unicode_whitespace(char32_t code_point);

// Drops White_Space characters from the start, from the end, or from both ends. Trimming stops at
// the first byte that is not part of a valid character, so a character is never split.
std::string_view trim_unicode_whitespace_start(std::string_view text);
std::string_view trim_unicode_whitespace_end(std::string_view text);
std::string_view trim_unicode_whitespace(std::string_view text);

// Byte offset of the first White_Space character, or npos when there is none. Invalid bytes are
// stepped over one at a time and never count as white space.
std::size_t find_unicode_whitespace(std::string_view text);

}  // namespace tolvane
