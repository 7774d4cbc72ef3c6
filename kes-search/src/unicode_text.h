#pragma once
// The few Unicode properties the search compares by, served by ICU's built-in property data, and
// the UTF-8 walker and White_Space rule of the base library under the names the search modules use.

#include <cstddef>
#include <string>
#include <string_view>

#include "base/trim.h"
#include "base/utf8.h"

namespace tolvane::search::detail {

using tolvane::append_utf8;
using tolvane::last_code_point;
using tolvane::next_code_point;

inline std::size_t count_chars(std::string_view text) { return count_utf8_chars(text); }

// Unicode Alphabetic, or general category Nd, Nl or No.
bool is_alphanumeric(char32_t c);

// Unicode White_Space, the base library's rule.
using tolvane::is_unicode_whitespace;

// Whether the character that ends just before byte `at` (at least 1) of `text` is white space.
// A byte below 0x80 is a character of its own, and a character never ends on a lead byte (the
// text then ends in an incomplete one, read as U+FFFD), so only other bytes need decoding.
inline bool follows_white_space(std::string_view text, std::size_t at) {
  const auto before = static_cast<unsigned char>(text[at - 1]);
  if (before < 0x80) return is_unicode_whitespace(before);
  return before < 0xC0 && is_unicode_whitespace(last_code_point(text.substr(0, at)));
}

// Appends the full (unconditional) lower-case mapping of `c`, which can be several characters.
void append_full_lower(std::string& out, char32_t c);

}  // namespace tolvane::search::detail
