#include "base/ascii.h"

#include <algorithm>

namespace tolvane {
namespace {

constexpr std::size_t sha256_hex_digits = 64;

}  // namespace

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return lower_ascii(x) == lower_ascii(y);
         });
}

std::optional<std::string> lower_sha256_hex(std::string_view digest) {
  if (digest.size() != sha256_hex_digits || !std::all_of(digest.begin(), digest.end(), is_hex_digit)) {
    return std::nullopt;
  }
  std::string lowered(digest);
  std::transform(lowered.begin(), lowered.end(), lowered.begin(), lower_ascii);
  return lowered;
}

}  // namespace tolvane
