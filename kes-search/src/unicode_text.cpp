/*
 * Classifies and lower-cases single code points through ICU, answering ASCII first without a
 * property lookup. Lower-cased characters are appended as UTF-8 to the caller's string.
 */
#include "unicode_text.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <cstdint>

#include "base/ascii.h"

namespace tolvane::search::detail {

bool is_alphanumeric(char32_t c) {
  if (c < 0x80) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  }
  const auto cp = static_cast<UChar32>(c);
  if (u_hasBinaryProperty(cp, UCHAR_ALPHABETIC)) return true;
  const auto type = u_charType(cp);
  // Takes in numbers that are not Alphabetic, such as U+0662 (an Arabic-Indic digit, Nd) and
  // U+00BD (one half, No).
  return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

void append_full_lower(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(lower_ascii(static_cast<char>(c)));
    return;
  }
  const auto cp = static_cast<UChar32>(c);
  // Most non-ASCII characters (all of Arabic) have no lower-case mapping: skip the string call.
  if (!u_hasBinaryProperty(cp, UCHAR_CHANGES_WHEN_LOWERCASED)) {
    append_utf8(out, c);
    return;
  }
  UChar source[U16_MAX_LENGTH];
  std::int32_t source_length = 0;
  U16_APPEND_UNSAFE(source, source_length, cp);
  // One character can grow: U+0130 becomes "i" plus U+0307. No terminator is needed, since the
  // loop below goes by length.
  UChar lowered[8];
  UErrorCode status = U_ZERO_ERROR;
  // The root locale ("") gives the language-neutral mapping, whatever the process locale is.
  const std::int32_t length = u_strToLower(lowered, 8, source, source_length, "", &status);
  // Too small a buffer also counts as a failure; the one-to-one mapping then stands in.
  if (U_FAILURE(status)) {
    append_utf8(out, static_cast<char32_t>(u_tolower(cp)));
    return;
  }
  for (std::int32_t i = 0; i < length;) {
    UChar32 unit = 0;
    U16_NEXT(lowered, i, length, unit);
    append_utf8(out, static_cast<char32_t>(unit));
  }
}

}  // namespace tolvane::search::detail
