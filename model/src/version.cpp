/*
 * Reads version texts and RFC 3339 times into comparable values, and derives an app's state from
 * its installed version and the outlook for a release. parse_version and is_version share
 * read_version, so trimming, prefix and length rules are the same for both. parse_rfc3339 checks a
 * time field by field, then counts it in seconds through days_from_civil. A text that cannot be
 * read gives an empty optional or false.
 */
#include "model/version.h"

#include <algorithm>
#include <charconv>
#include <utility>

#include "base/ascii.h"
#include "base/trim.h"
#include "base/utf8.h"
#include "model/installed_app.h"
#include "model/release.h"

namespace tolvane::model {
namespace {

constexpr std::size_t kMaxVersionBytes = 64;

// "1.2" with "-beta" or "+7" after it becomes "1.2.0-beta" or "1.2.0+7"; fills `out` when given.
bool read_two_number_version(std::string_view text, SemVer* out) {
  const std::size_t split = text.find_first_of("+-");
  const std::string_view core = text.substr(0, split);
  // substr(npos) would throw, so a text with no suffix gets an empty rest. "1.2-rc.1" splits into
  // "1.2" and "-rc.1", which keeps the suffix's dot out of the search below.
  const std::string_view rest = split == std::string_view::npos ? "" : text.substr(split);
  const std::size_t dot = core.find('.');
  if (dot == std::string_view::npos) return false;
  const std::string_view first = core.substr(0, dot);
  const std::string_view second = core.substr(dot + 1);
  if (!is_ascii_digits(first) || !is_ascii_digits(second)) return false;  // also refuses a 2nd dot
  std::string completed(core);
  completed += ".0";
  completed += rest;
  if (out == nullptr) return is_semver_strict(completed);
  std::optional<SemVer> version = parse_semver_strict(completed);
  if (version) *out = std::move(*version);
  return version.has_value();
}

// parse_version's reading, filling `out` when given; false when `text` is not a version.
bool read_version(std::string_view text, SemVer* out) {
  text = trim_unicode_whitespace(text);
  if (!text.empty() && (text.front() == 'v' || text.front() == 'V')) text.remove_prefix(1);
  if (text.empty() || text.size() > kMaxVersionBytes) return false;

  // Only a "~" needs the text rewritten; any other is read where it lies.
  std::string normalized;
  if (text.find('~') != std::string_view::npos) {
    normalized = std::string(text);
    // "1.0.0~rc1-2" is cut at the first '-' to "1.0.0~rc1" and then becomes "1.0.0-rc1". The cut
    // must come before the replacement, which makes a '-' of its own; std::min keeps erase from
    // throwing when there is no '-'.
    normalized.erase(std::min(normalized.find('-'), normalized.size()));
    std::replace(normalized.begin(), normalized.end(), '~', '-');
    // text now views normalized, which is declared outside the block so that it outlives the reads
    // below.
    text = normalized;
  }
  if (out == nullptr) return is_semver_strict(text) || read_two_number_version(text, nullptr);
  if (std::optional<SemVer> version = parse_semver_strict(text)) {
    *out = std::move(*version);
    return true;
  }
  return read_two_number_version(text, out);
}

// Numeric identifiers by value (of any length), others by bytes, numeric below alphanumeric.
int compare_identifiers(std::string_view a, std::string_view b) {
  const bool a_numeric = is_ascii_digits(a);
  const bool b_numeric = is_ascii_digits(b);
  if (a_numeric != b_numeric) return a_numeric ? -1 : 1;
  if (a_numeric) {
    // Without leading zeros, more digits mean a larger value, and equal lengths compare like text:
    // "10" beats "9" by length. An identifier of zeros only becomes empty; find_first_not_of gives
    // npos there and std::min bounds the removal.
    a.remove_prefix(std::min(a.find_first_not_of('0'), a.size()));
    b.remove_prefix(std::min(b.find_first_not_of('0'), b.size()));
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  }
  const int order = a.compare(b);
  return (order > 0) - (order < 0);
}

std::int64_t floor_div(std::int64_t a, std::int64_t b) {
  // Division in C++ truncates toward zero, so an inexact quotient with unlike signs is lowered by
  // one: -1 / 400 gives 0, and floor_div gives -1.
  return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

// The zone after the seconds and fraction, as seconds east of UTC; none when it is not one.
std::optional<std::int64_t> parse_zone_offset(std::string_view zone) {
  if (zone.empty() || zone == "Z" || zone == "z") return 0;
  if (zone.size() != 6 || (zone[0] != '+' && zone[0] != '-')) return std::nullopt;
  // Byte 3 (the ":") is not examined.
  const auto hours = parse_two_digits(zone[1], zone[2]);
  const auto minutes = parse_two_digits(zone[4], zone[5]);
  if (!hours || !minutes) return std::nullopt;
  const std::int64_t offset = *hours * 3600 + *minutes * 60;
  return zone[0] == '+' ? offset : -offset;
}

}  // namespace

std::optional<SemVer> parse_version(std::string_view text) {
  SemVer version;
  if (!read_version(text, &version)) return std::nullopt;
  return version;
}

bool is_version(std::string_view text) { return read_version(text, nullptr); }

// True only when a ranks strictly above b, so equal versions give false both ways and a sort with
// it puts the newest first.
bool compare_versions(const SemVer& a, const SemVer& b) {
  if (a.major != b.major) return a.major > b.major;
  if (a.minor != b.minor) return a.minor > b.minor;
  if (a.patch != b.patch) return a.patch > b.patch;
  // A release ranks above any of its pre-releases.
  if (a.pre.empty() || b.pre.empty()) return a.pre.empty() && !b.pre.empty();
  const std::size_t common = std::min(a.pre.size(), b.pre.size());
  for (std::size_t i = 0; i < common; ++i) {
    if (const int order = compare_identifiers(a.pre[i], b.pre[i])) return order > 0;
  }
  // With all shared identifiers equal the longer list ranks higher: "alpha.1" is above "alpha".
  return a.pre.size() > b.pre.size();
}

std::string version_label(const Release& release) {
  return release.version ? to_string(*release.version) : release.tag;
}

std::optional<std::int64_t> parse_int_field(std::string_view text, std::size_t start, std::size_t end) {
  if (end <= start || end > text.size()) return std::nullopt;
  const std::string_view field = text.substr(start, end - start);
  // from_chars would accept a leading minus, hence the digit check first; a value beyond 64 bits
  // comes back as an error and gives none.
  if (!is_ascii_digits(field)) return std::nullopt;
  std::int64_t value = 0;
  const auto [last, error] = std::from_chars(field.data(), field.data() + field.size(), value);
  if (error != std::errc() || last != field.data() + field.size()) return std::nullopt;
  return value;
}

std::optional<std::int64_t> parse_two_digits(char first, char second) {
  if (!is_ascii_digit(second)) return std::nullopt;
  const std::int64_t low = second - '0';
  if (first == '+') return low;
  if (first == '-') return -low;
  if (is_ascii_digit(first)) return (first - '0') * 10 + low;
  return std::nullopt;
}

std::int64_t days_from_civil(std::int64_t year, std::int64_t month, std::int64_t day) {
  // Years are counted from March, which puts the leap day at the end; January and February belong
  // to the year before.
  const std::int64_t y = month <= 2 ? year - 1 : year;
  const std::int64_t era = floor_div(y, 400);
  const std::int64_t yoe = y - era * 400;
  const std::int64_t doy = (153 * ((month + 9) % 12) + 2) / 5 + day - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // For 1970-01-01, y is 1969, era 4, yoe 369, doy 306 and doe 135080, so 4 * 146097 + 135080 -
  // 719468 = 0.
  return era * 146097 + doe - 719468;
}

std::optional<std::int64_t> parse_rfc3339(std::string_view text) {
  text = trim_unicode_whitespace(text);
  if (text.size() < 19 || text[4] != '-' || text[7] != '-') return std::nullopt;
  if (text[10] != 'T' && text[10] != 't' && text[10] != ' ') return std::nullopt;

  // The separators at bytes 13 and 16 are not examined.
  const auto year = parse_int_field(text, 0, 4);
  const auto month = parse_int_field(text, 5, 7);
  const auto day = parse_int_field(text, 8, 10);
  const auto hour = parse_int_field(text, 11, 13);
  const auto minute = parse_int_field(text, 14, 16);
  const auto second = parse_int_field(text, 17, 19);
  if (!year || !month || !day || !hour || !minute || !second) return std::nullopt;
  // Second 60 is let through for leap seconds and counts the same as second 0 of the next minute.
  if (*month < 1 || *month > 12 || *day < 1 || *day > 31 || *hour > 23 || *minute > 59 || *second > 60) {
    return std::nullopt;
  }

  std::string_view rest = text.substr(19);
  if (!rest.empty() && rest.front() == '.') {
    rest.remove_prefix(1);
    while (!rest.empty() && is_ascii_digit(rest.front())) rest.remove_prefix(1);
  }
  const auto offset = parse_zone_offset(rest);
  if (!offset) return std::nullopt;

  // The offset is seconds east of UTC, so it is subtracted: 02:00 at +02:00 is 00:00 UTC.
  return days_from_civil(*year, *month, *day) * 86400 + *hour * 3600 + *minute * 60 + *second - *offset;
}

AppState app_state_from_versions(const InstalledApp* installed, const ReleaseOutlook& outlook) {
  using Kind = ReleaseOutlook::Kind;
  if (installed == nullptr) {
    switch (outlook.kind) {
      case Kind::Checking:
        return AppState::Checking;
      case Kind::NotAvailableHere:
        return AppState::NotAvailableHere;
      case Kind::ComingSoon:
        return AppState::ComingSoon;
      case Kind::Known:
        return outlook.has_build ? AppState::Available : AppState::NotAvailableHere;
    }
    return AppState::Checking;
  }
  // Without two versions to compare, an app that is present is reported as just installed.
  if (outlook.kind != Kind::Known || !outlook.latest || !installed->version) {
    return AppState::Installed;
  }
  // An installed version equal to or newer than the latest counts as up to date.
  return compare_versions(*outlook.latest, *installed->version) ? AppState::UpdateAvailable : AppState::UpToDate;
}

}  // namespace tolvane::model
