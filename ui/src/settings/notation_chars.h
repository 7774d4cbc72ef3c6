#pragma once
// Which characters the settings notation treats specially: blanks, identifier characters and the
// characters a text spells as \u{..}. The Unicode properties come from ICU.

#include <string_view>

namespace tolvane::ui {

// Space, tab, line feed, vertical tab, form feed, carriage return, U+0085, U+200E, U+200F,
// U+2028 and U+2029.
bool is_notation_blank(char32_t c);

// `_` or a character that may begin a Unicode identifier (XID_Start).
bool is_identifier_start(char32_t c);
// A character that may continue a Unicode identifier (XID_Continue).
bool is_identifier_continue(char32_t c);

// Characters of the categories Cc, Cf, Cs, Co, Cn, Zl, Zp and Zs (the space excepted), and those
// with Grapheme_Extend: a text spells them as \u{..}.
bool needs_unicode_escape(char32_t c);

// One of the notation's own words, which a name can only be as r#word.
bool is_notation_word(std::string_view name);

// A name the writer can put down: an identifier, raw or not.
bool is_identifier(std::string_view name);

}  // namespace tolvane::ui
