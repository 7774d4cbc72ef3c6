#pragma once
// Whole numbers written in ASCII digits, as the system and the channel write versions and builds.

#include <cstdint>
#include <optional>
#include <string_view>

#include "base/ascii.h"
#include "base/utf8.h"

namespace tolvane::feed {

// One or more ASCII digits (no sign, no blanks) whose value fits 32 bits.
inline std::optional<std::uint32_t> parse_decimal_u32(std::string_view text) {
  if (!is_ascii_digits(text)) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : text) {
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    if (value > UINT32_MAX) return std::nullopt;
  }
  return static_cast<std::uint32_t>(value);
}

}  // namespace tolvane::feed
