#include "base/utf8.h"

#include <algorithm>

namespace tolvane {
namespace {

bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The whole-character White_Space at the very start of `text`, in bytes; 0 when there is none.
std::size_t leading_whitespace_length(std::string_view text) {
  const std::optional<Utf8Char> c = decode_utf8_at(text, 0);
  return c && is_unicode_whitespace(c->code_point) ? c->length : 0;
}

// The whole-character White_Space at the very end of `text`, in bytes; 0 when there is none.
std::size_t trailing_whitespace_length(std::string_view text) {
  // A character is at most four bytes: its lead byte is one of the last four.
  for (std::size_t length = 1; length <= 4 && length <= text.size(); ++length) {
    const std::size_t start = text.size() - length;
    if (is_continuation(static_cast<unsigned char>(text[start]))) continue;
    const std::optional<Utf8Char> c = decode_utf8_at(text, start);
    return c && c->length == length && is_unicode_whitespace(c->code_point) ? length : 0;
  }
  return 0;
}

}  // namespace

bool is_ascii_digits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), is_ascii_digit);
}

std::optional<Utf8Char> decode_utf8_at(std::string_view text, std::size_t pos) {
  if (pos >= text.size()) return std::nullopt;
  const auto lead = static_cast<unsigned char>(text[pos]);
  if (lead < 0x80) return Utf8Char{lead, 1};

  std::size_t length = 0;
  char32_t code_point = 0;
  char32_t minimum = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2;
    code_point = lead & 0x1F;
    minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    code_point = lead & 0x0F;
    minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    code_point = lead & 0x07;
    minimum = 0x10000;
  } else {
    return std::nullopt;
  }
  if (text.size() - pos < length) return std::nullopt;
  for (std::size_t i = 1; i < length; ++i) {
    const auto byte = static_cast<unsigned char>(text[pos + i]);
    if (!is_continuation(byte)) return std::nullopt;
    code_point = (code_point << 6) | (byte & 0x3F);
  }
  if (code_point < minimum || code_point > 0x10FFFF) return std::nullopt;
  if (code_point >= 0xD800 && code_point <= 0xDFFF) return std::nullopt;
  return Utf8Char{code_point, length};
}

bool is_valid_utf8(std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();) {
    const std::optional<Utf8Char> c = decode_utf8_at(text, pos);
    if (!c) return false;
    pos += c->length;
  }
  return true;
}

std::string to_valid_utf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    if (const std::optional<Utf8Char> c = decode_utf8_at(text, pos)) {
      out.append(text, pos, c->length);
      pos += c->length;
    } else {
      out += "\xEF\xBF\xBD";
      ++pos;
    }
  }
  return out;
}

bool is_unicode_whitespace(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

std::string_view trim_unicode_whitespace_start(std::string_view text) {
  while (const std::size_t n = leading_whitespace_length(text)) text.remove_prefix(n);
  return text;
}

std::string_view trim_unicode_whitespace_end(std::string_view text) {
  while (const std::size_t n = trailing_whitespace_length(text)) text.remove_suffix(n);
  return text;
}

std::string_view trim_unicode_whitespace(std::string_view text) {
  return trim_unicode_whitespace_end(trim_unicode_whitespace_start(text));
}

std::size_t find_unicode_whitespace(std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();) {
    const std::optional<Utf8Char> c = decode_utf8_at(text, pos);
    if (!c) {
      ++pos;
      continue;
    }
    if (is_unicode_whitespace(c->code_point)) return pos;
    pos += c->length;
  }
  return std::string_view::npos;
}

}  // namespace tolvane
