#pragma once
// The few Unicode properties the search compares by, served by ICU's built-in property data, and
// the UTF-8 walker of the base library under the names the search modules use.

#include <cstddef>
#include <string>
#include <string_view>

#include "base/utf8.h"

namespace tolvane::search::detail {

using tolvane::append_utf8;
using tolvane::last_code_point;
using tolvane::next_code_point;

inline std::size_t count_chars(std::string_view text) { return count_utf8_chars(text); }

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
