#pragma once
// The one UTF-8 walker of the tree: decoding, validation, replacement of ill-formed bytes and
// encoding. Well-formed means the sequences of the Unicode standard's table 3-7: no overlong form,
// no surrogate, nothing above U+10FFFF.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tolvane {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// One decoded character: its code point and how many bytes it took.
struct Utf8Char {
  char32_t code_point = 0;
  std::size_t length = 0;
};

// Decodes the character that starts at byte `pos`; none for an invalid or truncated sequence,
// an overlong form, a surrogate or a value above U+10FFFF.
std::optional<Utf8Char> decode_utf8_at(std::string_view text, std::size_t pos);

char32_t next_code_point_multibyte(std::string_view text, std::size_t& pos);

// The code point at `pos` (before the end), advancing `pos` past it. An ill-formed sequence reads
// as U+FFFD and is stepped over by its maximal well-formed start (at least one byte), the
// standard's recommended practice.
inline char32_t next_code_point(std::string_view text, std::size_t& pos) {
  const auto byte = static_cast<unsigned char>(text[pos]);
  if (byte < 0x80) {
    ++pos;
    return byte;
  }
  return next_code_point_multibyte(text, pos);
}

// The last code point of `text` (not empty), read the same way as next_code_point.
char32_t last_code_point(std::string_view text);

// Appends the UTF-8 form of a Unicode scalar value.
void append_utf8(std::string& out, char32_t code_point);

// Number of characters: the bytes that do not continue a UTF-8 sequence.
std::size_t count_utf8_chars(std::string_view text);

bool is_valid_utf8(std::string_view text);
// The text with every ill-formed UTF-8 byte replaced by U+FFFD (for messages).
std::string to_valid_utf8(std::string_view text);

}  // namespace tolvane
