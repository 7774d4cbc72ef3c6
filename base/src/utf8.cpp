#include "base/utf8.h"

#include <cstdint>
#include <cstring>

namespace tolvane {
namespace {

bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// A sequence as far as it is well-formed: its length so far, and the code point when complete.
struct Sequence {
  std::size_t length = 1;
  std::optional<char32_t> code_point;
};

// Reads the sequence at `pos` (before the end) by the standard's table of well-formed sequences:
// the lead byte fixes the length and the range of the second byte, every later byte is 80..BF.
Sequence read_sequence(std::string_view text, std::size_t pos) {
  const auto lead = static_cast<unsigned char>(text[pos]);
  if (lead < 0x80) return {1, lead};
  std::size_t length = 0;
  unsigned char second_low = 0x80;
  unsigned char second_high = 0xBF;
  char32_t code_point = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code_point = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code_point = lead & 0x0F;
    if (lead == 0xE0) second_low = 0xA0;   // no overlong form
    if (lead == 0xED) second_high = 0x9F;  // no surrogate
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code_point = lead & 0x07;
    if (lead == 0xF0) second_low = 0x90;   // no overlong form
    if (lead == 0xF4) second_high = 0x8F;  // nothing above U+10FFFF
  } else {
    return {1, std::nullopt};
  }
  for (std::size_t i = 1; i < length; ++i) {
    if (pos + i >= text.size()) return {i, std::nullopt};
    const auto byte = static_cast<unsigned char>(text[pos + i]);
    const unsigned char low = i == 1 ? second_low : 0x80;
    const unsigned char high = i == 1 ? second_high : 0xBF;
    if (byte < low || byte > high) return {i, std::nullopt};
    code_point = (code_point << 6) | (byte & 0x3F);
  }
  return {length, code_point};
}

}  // namespace

std::optional<Utf8Char> decode_utf8_at(std::string_view text, std::size_t pos) {
  if (pos >= text.size()) return std::nullopt;
  const Sequence s = read_sequence(text, pos);
  if (!s.code_point) return std::nullopt;
  return Utf8Char{*s.code_point, s.length};
}

char32_t next_code_point_multibyte(std::string_view text, std::size_t& pos) {
  const Sequence s = read_sequence(text, pos);
  pos += s.length;
  return s.code_point.value_or(kReplacementCharacter);
}

char32_t last_code_point(std::string_view text) {
  // A character is at most four bytes: its lead byte is one of the last four.
  const std::size_t earliest = text.size() >= 4 ? text.size() - 4 : 0;
  std::size_t start = text.size() - 1;
  while (start > earliest && is_continuation(static_cast<unsigned char>(text[start]))) --start;
  const Sequence s = read_sequence(text, start);
  return s.code_point && start + s.length == text.size() ? *s.code_point : kReplacementCharacter;
}

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

std::size_t count_utf8_chars(std::string_view text) {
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
    if (is_continuation(static_cast<unsigned char>(text[i]))) ++continuations;
  }
  return text.size() - continuations;
}

bool is_valid_utf8(std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();) {
    const Sequence s = read_sequence(text, pos);
    if (!s.code_point) return false;
    pos += s.length;
  }
  return true;
}

std::string to_valid_utf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    const Sequence s = read_sequence(text, pos);
    if (s.code_point) {
      out.append(text, pos, s.length);
      pos += s.length;
    } else {
      append_utf8(out, kReplacementCharacter);
      ++pos;
    }
  }
  return out;
}

}  // namespace tolvane
