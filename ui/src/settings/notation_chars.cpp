/*
 * Classifies characters and names for the settings notation. The character tests take one code
 * point and keep no state; is_identifier applies two of them along a UTF-8 name. It also accepts
 * the notation's own words, such as "true", so telling those apart takes a separate call of
 * is_notation_word.
 */
#include "notation_chars.h"

#include <unicode/uchar.h>

#include <array>
#include <optional>

#include "base/ascii.h"
#include "base/trim.h"
#include "base/utf8.h"

namespace tolvane::ui {

bool is_notation_blank(char32_t c) {
  switch (c) {
    case U' ':
    case U'\t':
    case U'\n':
    case U'\v':
    case U'\f':
    case U'\r':
    case U'\u0085':
    case U'\u200E':
    case U'\u200F':
    case U'\u2028':
    case U'\u2029':
      return true;
    default:
      return false;
  }
}

bool is_identifier_start(char32_t c) {
  // XID_Start does not contain the underscore, so it is named here; XID_Continue does contain it
  // and needs no such case.
  return c == U'_' || u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_XID_START);
}

bool is_identifier_continue(char32_t c) { return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_XID_CONTINUE); }

bool needs_unicode_escape(char32_t c) {
  // The plain space is itself a space separator and would otherwise be escaped by the switch
  // below.
  if (c == U' ') return false;
  const auto code = static_cast<UChar32>(c);
  switch (u_charType(code)) {
    case U_CONTROL_CHAR:
    case U_FORMAT_CHAR:
    case U_SURROGATE:
    case U_PRIVATE_USE_CHAR:
    case U_UNASSIGNED:
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR:
    case U_SPACE_SEPARATOR:
      return true;
    default:
      // Catches combining marks, whose categories are not listed above: U+0301, for example, is
      // escaped instead of attaching to the character before it.
      return u_hasBinaryProperty(code, UCHAR_GRAPHEME_EXTEND);
  }
}

bool is_notation_word(std::string_view name) {
  static constexpr std::array<std::string_view, 10> kWords = {"true",   "false",  "Some", "None",   "inf",
                                                              "inff32", "inff64", "NaN",  "NaNf32", "NaNf64"};
  for (std::string_view word : kWords) {
    if (name == word) return true;
  }
  return false;
}

bool is_identifier(std::string_view name) {
  if (name.empty()) return false;
  for (std::size_t at = 0; at < name.size();) {
    const std::optional<Utf8Char> c = decode_utf8_at(name, at);
    if (!c) return false;
    // at counts bytes, so 0 marks the first character whatever its length. "a1" passes, while "1a"
    // fails because a digit may continue a name but not start one.
    if (at == 0 ? !is_identifier_start(c->code_point) : !is_identifier_continue(c->code_point)) return false;
    at += c->length;
  }
  return true;
}

}  // namespace tolvane::ui
