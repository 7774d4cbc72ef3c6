#pragma once
// Code-point helpers shared by the search modules: UTF-8 reading and writing and the few Unicode
// properties the search compares by, all served by ICU's built-in property data.

#include <cstddef>
#include <string>
#include <string_view>

namespace tolvane::search::detail {

char32_t next_code_point_multibyte(std::string_view text, std::size_t& pos);

// The code point at `pos`, advancing `pos` past it; an ill-formed sequence reads as U+FFFD.
inline char32_t next_code_point(std::string_view text, std::size_t& pos) {
  const auto byte = static_cast<unsigned char>(text[pos]);
  if (byte < 0x80) {
    ++pos;
    return byte;
  }
  return next_code_point_multibyte(text, pos);
}

// The last code point of `text` (not empty); an ill-formed sequence reads as U+FFFD.
char32_t last_code_point(std::string_view text);

void append_utf8(std::string& out, char32_t c);

// Number of Unicode scalar values: the bytes that do not continue a UTF-8 sequence.
std::size_t count_chars(std::string_view text);

// Unicode Alphabetic, or general category Nd, Nl or No.
bool is_alphanumeric(char32_t c);

bool is_white_space_beyond_ascii(char32_t c);

// Unicode White_Space.
inline bool is_white_space(char32_t c) {
  if (c < 0x80) return c == ' ' || (c >= 0x09 && c <= 0x0D);
  return is_white_space_beyond_ascii(c);
}

// Appends the full (unconditional) lower-case mapping of `c`, which can be several characters.
void append_full_lower(std::string& out, char32_t c);

}  // namespace tolvane::search::detail
