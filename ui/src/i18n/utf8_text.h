#pragma once
// Small UTF-8 helpers of the catalog code.

#include <cstddef>
#include <string_view>

namespace tolvane::ui {

// Unicode White_Space: TAB to CR, space, U+0085, U+00A0, U+1680, U+2000 to U+200A, U+2028,
// U+2029, U+202F, U+205F, U+3000.
bool is_unicode_white_space(char32_t c);

// The text without its trailing White_Space characters; never splits a character.
std::string_view trim_trailing_white_space(std::string_view text);

// The byte length of the first character of a non-empty text (1 for a stray byte), never more
// than the text holds.
std::size_t first_character_length(std::string_view text);

// Well-formed UTF-8: no stray or missing continuation bytes, no over-long forms, no surrogates,
// nothing above U+10FFFF.
bool is_valid_utf8(std::string_view text);

}  // namespace tolvane::ui
