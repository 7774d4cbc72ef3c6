#include "unicode_text.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <cstdint>
#include <cstring>

namespace tolvane::search::detail {

char32_t next_code_point_multibyte(std::string_view text, std::size_t& pos) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = static_cast<std::int32_t>(text.size());
  auto i = static_cast<std::int32_t>(pos);
  UChar32 c = 0;
  U8_NEXT_OR_FFFD(bytes, i, length, c);
  pos = static_cast<std::size_t>(i);
  return static_cast<char32_t>(c);
}

char32_t last_code_point(std::string_view text) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  auto i = static_cast<std::int32_t>(text.size());
  UChar32 c = 0;
  U8_PREV_OR_FFFD(bytes, 0, i, c);
  return static_cast<char32_t>(c);
}

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
    return;
  }
  std::uint8_t buffer[U8_MAX_LENGTH];
  std::int32_t length = 0;
  U8_APPEND_UNSAFE(buffer, length, static_cast<UChar32>(c));
  out.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(length));
}

std::size_t count_chars(std::string_view text) {
  // Eight bytes at a time: a continuation byte is one whose top bit is set and whose next bit
  // is not; the masked top bits, moved down, add up in the highest byte of the product.
  constexpr std::uint64_t kTopBits = 0x8080808080808080ull;
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  std::size_t continuations = 0;
  std::size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, text.data() + i, 8);
    continuations += static_cast<std::size_t>((((word & ~(word << 1)) & kTopBits) >> 7) * kOnes >> 56);
  }
  for (; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++continuations;
  }
  return text.size() - continuations;
}

bool is_alphanumeric(char32_t c) {
  if (c < 0x80) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  }
  const auto cp = static_cast<UChar32>(c);
  if (u_hasBinaryProperty(cp, UCHAR_ALPHABETIC)) return true;
  const auto type = u_charType(cp);
  return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

bool is_white_space_beyond_ascii(char32_t c) { return u_isUWhiteSpace(static_cast<UChar32>(c)); }

void append_full_lower(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c));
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
  UChar lowered[8];
  UErrorCode status = U_ZERO_ERROR;
  // The root locale ("") gives the language-neutral mapping, whatever the process locale is.
  const std::int32_t length = u_strToLower(lowered, 8, source, source_length, "", &status);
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
