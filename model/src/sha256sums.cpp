#include "model/sha256sums.h"

#include <algorithm>

#include "base/ascii.h"
#include "base/trim.h"
#include "base/utf8.h"

namespace tolvane::model {
namespace {

constexpr std::size_t kMaxFileNameBytes = 200;
constexpr std::size_t kDigestDigits = 64;
constexpr std::string_view kForbiddenInFileName = "\"*/:<>?\\|";

// Marks that change the order in which a name is shown, so that it reads as another name.
bool is_bidi_control(char32_t c) {
  return c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0x061C;
}

// Windows opens a device for these names, whatever the extension and the case; it reads "COM¹"
// as "COM1" too, and drops spaces before the extension ("NUL .msi").
bool is_windows_device_name(std::string_view name) {
  std::string_view stem = name.substr(0, name.find('.'));
  while (stem.ends_with(' ')) stem.remove_suffix(1);
  const std::string lower = lower_ascii_letters(stem);
  if (lower == "con" || lower == "prn" || lower == "aux" || lower == "nul") return true;
  if (!lower.starts_with("com") && !lower.starts_with("lpt")) return false;
  const std::string_view number = std::string_view(lower).substr(3);
  return (number.size() == 1 && is_ascii_digit(number[0])) || number == "\u00B9" || number == "\u00B2" ||
         number == "\u00B3";
}

}  // namespace

bool is_safe_file_name(std::string_view name) {
  if (name.empty() || name.size() > kMaxFileNameBytes || name.front() == '.') return false;
  // Windows drops a final dot or space, so the file on disk would have another name.
  if (name.back() == '.' || name.back() == ' ') return false;
  if (is_windows_device_name(name)) return false;
  for (std::size_t pos = 0; pos < name.size();) {
    // A name that is not valid UTF-8 cannot become a file name on every system.
    const std::optional<Utf8Char> c = decode_utf8_at(name, pos);
    if (!c) return false;
    if (c->code_point < 0x20 || (c->code_point >= 0x7F && c->code_point <= 0x9F)) return false;
    if (is_bidi_control(c->code_point)) return false;
    if (c->length == 1 && kForbiddenInFileName.find(name[pos]) != std::string_view::npos) {
      return false;
    }
    pos += c->length;
  }
  return true;
}

std::vector<Sha256Entry> parse_sha256sums(std::string_view text) {
  std::vector<Sha256Entry> entries;
  while (true) {
    const std::size_t feed = text.find('\n');
    std::string_view line = text.substr(0, feed);
    if (feed != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    if (auto entry = parse_sha256sums_line(line)) entries.push_back(std::move(*entry));
    if (feed == std::string_view::npos) return entries;
    text.remove_prefix(feed + 1);
  }
}

std::optional<Sha256Entry> parse_sha256sums_line(std::string_view line) {
  line = trim_unicode_whitespace(line);
  const std::size_t gap = find_unicode_whitespace(line);
  if (gap == std::string_view::npos) return std::nullopt;
  const std::string_view digest = line.substr(0, gap);
  std::string_view name = trim_unicode_whitespace_start(line.substr(gap));
  name.remove_prefix(std::min(name.find_first_not_of('*'), name.size()));

  if (digest.size() != kDigestDigits || !std::all_of(digest.begin(), digest.end(), is_hex_digit)) {
    return std::nullopt;
  }
  if (!is_safe_file_name(name)) return std::nullopt;
  Sha256Entry entry{std::string(digest), std::string(name)};
  std::transform(entry.digest.begin(), entry.digest.end(), entry.digest.begin(), lower_ascii);
  return entry;
}

}  // namespace tolvane::model
