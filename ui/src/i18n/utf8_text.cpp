/*
 * Strict UTF-8 decoding for the catalog code, with trimming, measuring and validation built on one
 * decoder. The decoder reports 0 for anything malformed, and each caller decides what that means:
 * trimming stops, measuring counts one byte, validation fails.
 */
#include "utf8_text.h"

namespace tolvane::ui {
namespace {

bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Decodes the well-formed character that starts at `text`; 0 when there is none.
std::size_t decode(std::string_view text, char32_t& out) {
  if (text.empty()) return 0;
  const auto lead = static_cast<unsigned char>(text[0]);
  std::size_t length;
  char32_t value;
  // The smallest code point that needs this many bytes. E0 80 80 decodes to 0, below 0x800, and is
  // rejected as over-long.
  char32_t minimum;
  if (lead < 0x80) {
    out = lead;
    return 1;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, value = lead & 0x1F, minimum = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, value = lead & 0x0F, minimum = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, value = lead & 0x07, minimum = 0x10000;
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (!is_continuation(byte)) return 0;
    value = (value << 6) | (byte & 0x3F);
  }
  if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  out = value;
  return length;
}

}  // namespace

bool is_unicode_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

std::string_view trim_trailing_white_space(std::string_view text) {
  while (!text.empty()) {
    // Step back to the start of the last character (at most three continuation bytes).
    std::size_t start = text.size() - 1;
    while (start > 0 && text.size() - start < 4 && is_continuation(static_cast<unsigned char>(text[start]))) --start;
    char32_t c;
    const std::size_t length = decode(text.substr(start), c);
    // The decoded character must reach exactly to the end; otherwise the tail is malformed and
    // stays. On failure the length is 0, which already differs, so the unset c is not read. For
    // "a" followed by E3 80 80, start is 1 and the length 3, so U+3000 is removed.
    if (length != text.size() - start || !is_unicode_white_space(c)) break;
    text.remove_suffix(length);
  }
  return text;
}

std::size_t first_character_length(std::string_view text) {
  char32_t c;
  const std::size_t length = decode(text, c);
  // Empty text gives 0, so a loop advancing by this length must check for the end itself.
  return length == 0 ? (text.empty() ? 0 : 1) : length;
}

bool is_valid_utf8(std::string_view text) {
  while (!text.empty()) {
    char32_t c;
    const std::size_t length = decode(text, c);
    if (length == 0) return false;
    text.remove_prefix(length);
  }
  return true;
}

}  // namespace tolvane::ui
