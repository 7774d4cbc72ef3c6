#pragma once
// ASCII-only letter case and digit tests for texts of fixed formats (names, digests, addresses).

#include <optional>
#include <string>
#include <string_view>

namespace tolvane {

constexpr char lower_ascii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

constexpr bool is_hex_digit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Equal length and equal bytes once ASCII letters are lowered; other bytes compare exactly.
bool equals_ignoring_ascii_case(std::string_view a, std::string_view b);

// The digest lowered when it is exactly 64 hexadecimal digits of either case; none otherwise.
std::optional<std::string> lower_sha256_hex(std::string_view digest);

}  // namespace tolvane
