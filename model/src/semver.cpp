#include "model/semver.h"

#include <algorithm>
#include <charconv>

#include "base/ascii.h"
#include "base/utf8.h"

namespace tolvane::model {
namespace {

bool is_identifier_char(char c) {
  return is_ascii_digit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-';
}

// Reads a version number at the front of `text` and drops it; none for no digits, a leading
// zero, or a value beyond 64 bits.
std::optional<std::uint64_t> take_number(std::string_view& text) {
  std::size_t length = 0;
  while (length < text.size() && is_ascii_digit(text[length])) ++length;
  if (length == 0 || (length > 1 && text[0] == '0')) return std::nullopt;
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + length, value);
  if (error != std::errc() || end != text.data() + length) return std::nullopt;
  text.remove_prefix(length);
  return value;
}

bool take_char(std::string_view& text, char c) {
  if (text.empty() || text.front() != c) return false;
  text.remove_prefix(1);
  return true;
}

// Splits dot-separated identifiers; none when one is empty or holds a byte outside [0-9A-Za-z-],
// or, when `numeric_without_zeros` is set, when an all-digit identifier has a leading zero.
std::optional<std::vector<std::string>> split_identifiers(std::string_view text, bool numeric_without_zeros) {
  std::vector<std::string> ids;
  while (true) {
    const std::size_t dot = text.find('.');
    const std::string_view id = text.substr(0, dot);
    if (id.empty() || !std::all_of(id.begin(), id.end(), is_identifier_char)) return std::nullopt;
    if (numeric_without_zeros && id.size() > 1 && id[0] == '0' && is_ascii_digits(id)) {
      return std::nullopt;
    }
    ids.emplace_back(id);
    if (dot == std::string_view::npos) return ids;
    text.remove_prefix(dot + 1);
  }
}

}  // namespace

std::optional<SemVer> parse_semver_strict(std::string_view text) {
  SemVer version;
  const std::size_t plus = text.find('+');
  if (plus != std::string_view::npos) {
    const auto build = split_identifiers(text.substr(plus + 1), false);
    if (!build) return std::nullopt;
    version.build = std::string(text.substr(plus + 1));
    text = text.substr(0, plus);
  }

  const auto major = take_number(text);
  if (!major || !take_char(text, '.')) return std::nullopt;
  const auto minor = take_number(text);
  if (!minor || !take_char(text, '.')) return std::nullopt;
  const auto patch = take_number(text);
  if (!patch) return std::nullopt;
  version.major = *major;
  version.minor = *minor;
  version.patch = *patch;

  if (text.empty()) return version;
  if (!take_char(text, '-')) return std::nullopt;
  auto pre = split_identifiers(text, true);
  if (!pre) return std::nullopt;
  version.pre = std::move(*pre);
  return version;
}

std::string to_string(const SemVer& version) {
  std::string text =
      std::to_string(version.major) + '.' + std::to_string(version.minor) + '.' + std::to_string(version.patch);
  for (std::size_t i = 0; i < version.pre.size(); ++i) {
    text += i == 0 ? '-' : '.';
    text += version.pre[i];
  }
  if (!version.build.empty()) {
    text += '+';
    text += version.build;
  }
  return text;
}

}  // namespace tolvane::model
