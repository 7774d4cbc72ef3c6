#include "base/trim.h"

#include <optional>

#include "base/utf8.h"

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
