#include "model/semver.h"

#include <algorithm>
#include <array>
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

// Reads dot-separated identifiers into `out` when given; false when one is empty or holds a byte
// outside [0-9A-Za-z-], or, when `numeric_without_zeros` is set, when an all-digit identifier has
// a leading zero.
bool read_identifiers(std::string_view text, bool numeric_without_zeros, std::vector<std::string>* out) {
  while (true) {
    const std::size_t dot = text.find('.');
    const std::string_view id = text.substr(0, dot);
    if (id.empty() || !std::all_of(id.begin(), id.end(), is_identifier_char)) return false;
    if (numeric_without_zeros && id.size() > 1 && id[0] == '0' && is_ascii_digits(id)) return false;
    if (out != nullptr) out->emplace_back(id);
    if (dot == std::string_view::npos) return true;
    text.remove_prefix(dot + 1);
  }
}

// The strict grammar's reading, filling `out` when given; false when `text` is not a version.
bool read_semver(std::string_view text, SemVer* out) {
  const std::size_t plus = text.find('+');
  std::string_view build;
  if (plus != std::string_view::npos) {
    build = text.substr(plus + 1);
    if (!read_identifiers(build, false, nullptr)) return false;
    text = text.substr(0, plus);
  }

  const auto major = take_number(text);
  if (!major || !take_char(text, '.')) return false;
  const auto minor = take_number(text);
  if (!minor || !take_char(text, '.')) return false;
  const auto patch = take_number(text);
  if (!patch) return false;
  std::string_view pre;
  if (!text.empty()) {
    if (!take_char(text, '-')) return false;
    pre = text;
    if (!read_identifiers(pre, true, nullptr)) return false;
  }
  if (out == nullptr) return true;
  out->major = *major;
  out->minor = *minor;
  out->patch = *patch;
  out->build = std::string(build);
  if (!pre.empty()) read_identifiers(pre, true, &out->pre);
  return true;
}

}  // namespace

std::optional<SemVer> parse_semver_strict(std::string_view text) {
  SemVer version;
  if (!read_semver(text, &version)) return std::nullopt;
  return version;
}

bool is_semver_strict(std::string_view text) { return read_semver(text, nullptr); }

std::string to_string(const SemVer& version) {
  std::string text;
  const auto append = [&](std::uint64_t value) {
    std::array<char, 20> digits{};  // the most a 64-bit number needs
    text.append(digits.data(), std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr);
  };
  append(version.major);
  text += '.';
  append(version.minor);
  text += '.';
  append(version.patch);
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
