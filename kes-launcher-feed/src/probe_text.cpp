/*
 * Normalizes text gathered by probing a machine. An architecture name is trimmed, lowered and
 * mapped to a known value, while free text is decoded, stripped at its ends and refused if control
 * characters remain inside.
 */
#include "feed/probe_text.h"

#include <cstddef>
#include <string>
#include <vector>

#include "base/ascii.h"
#include "base/trim.h"
#include "base/utf8.h"

namespace tolvane::feed {
namespace {

bool is_control(char32_t c) { return c <= 0x1F || (c >= 0x7F && c <= 0x9F); }

bool is_strippable(char32_t c) { return c == 0 || is_unicode_whitespace(c); }

}  // namespace

// Maps " AMD64\n" to X64, since trimming and lowering come before the comparisons. An unknown or
// empty name gives Other, not an error.
Arch parse_arch(std::string_view name) {
  const std::string text = lower_ascii_letters(trim_unicode_whitespace(name));
  if (text == "x86_64" || text == "amd64" || text == "x64") return Arch::X64;
  if (text == "aarch64" || text == "arm64") return Arch::Arm64;
  if (text == "i386" || text == "i486" || text == "i586" || text == "i686" || text == "x86") return Arch::X86;
  return Arch::Other;
}

std::optional<std::string> clean_probe_text(std::string_view text) {
  // One decoded character with its place in the source bytes, so trimming can work on characters
  // and the result can still be cut from the original text.
  struct Char {
    char32_t code_point;
    std::size_t offset;
    std::size_t length;
  };
  std::vector<Char> chars;
  for (std::size_t pos = 0; pos < text.size();) {
    const auto c = decode_utf8_at(text, pos);
    // Bytes that are not text cannot be shown or written as JSON: treat them as malformed.
    if (!c) return std::nullopt;
    chars.push_back({c->code_point, pos, c->length});
    pos += c->length;
  }
  std::size_t first = 0;
  std::size_t last = chars.size();
  while (first < last && is_strippable(chars[first].code_point)) ++first;
  while (last > first && is_strippable(chars[last - 1].code_point)) --last;
  // Text made up solely of NULs and whitespace, or empty text, counts as no value.
  if (first == last) return std::nullopt;
  // Runs after the stripping, so a final newline is dropped harmlessly, while a newline between
  // two words refuses the text.
  for (std::size_t i = first; i < last; ++i) {
    if (is_control(chars[i].code_point)) return std::nullopt;
  }
  const std::size_t begin = chars[first].offset;
  const std::size_t end = chars[last - 1].offset + chars[last - 1].length;
  return std::string(text.substr(begin, end - begin));
}

}  // namespace tolvane::feed
