/*
 * Whole-string ASCII checks and case folding built on per-character helpers, with the suffix test
 * reusing the comparison and the digest check reusing the lowering.
 */
#include "base/ascii.h"

#include <algorithm>

namespace tolvane {
namespace {

constexpr std::size_t kSha256HexDigits = 64;

}  // namespace

bool is_ascii_digits(std::string_view text) {
  // std::all_of is true for an empty range, so emptiness is rejected separately.
  return !text.empty() && std::all_of(text.begin(), text.end(), is_ascii_digit);
}

std::string lower_ascii_letters(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), lower_ascii);
  return out;
}

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
  // Sizes go first, since std::equal reads as many characters from b as a has.
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lower_ascii(x) == lower_ascii(y); });
}

bool ends_with_ignoring_ascii_case(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && equals_ignoring_ascii_case(text.substr(text.size() - suffix.size()), suffix);
}

std::optional<std::string> lower_sha256_hex(std::string_view digest) {
  if (digest.size() != kSha256HexDigits || !std::all_of(digest.begin(), digest.end(), is_hex_digit)) {
    return std::nullopt;
  }
  return lower_ascii_letters(digest);
}

}  // namespace tolvane
