#pragma once
// ASCII-only letter case and digit tests for texts of fixed formats (names, digests, addresses,
// protocol words), which ignore the case of ASCII letters only.

#include <optional>
#include <string>
#include <string_view>

namespace tolvane {

constexpr char lower_ascii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

constexpr bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

constexpr bool is_hex_digit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// True for a non-empty text made only of the ASCII digits 0 to 9.
bool is_ascii_digits(std::string_view text);

// The text with "A" to "Z" turned to "a" to "z"; every other byte as it is.
std::string lower_ascii_letters(std::string_view text);

// Equal length and equal bytes once ASCII letters are lowered; other bytes compare exactly.
bool equals_ignoring_ascii_case(std::string_view a, std::string_view b);

// True when `text` ends with `suffix`, ASCII letters compared without case.
bool ends_with_ignoring_ascii_case(std::string_view text, std::string_view suffix);

// The digest lowered when it is exactly 64 hexadecimal digits of either case; none otherwise.
std::optional<std::string> lower_sha256_hex(std::string_view digest);

}  // namespace tolvane
