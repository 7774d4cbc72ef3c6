#pragma once
// Lenient version reading, version precedence, RFC 3339 times and the display state of an app.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "model/semver.h"

namespace tolvane::model {

struct InstalledApp;
struct Release;

// Reads any version text the launcher meets: trimmed, one leading "v" or "V" dropped, 1 to 64
// bytes; "~" stands for "-" (everything from the first "-" is then cut), and a two-number
// version such as "1.2" or "1.2-beta" is completed with ".0".
std::optional<SemVer> parse_version(std::string_view text);

// Whether parse_version reads `text`, without building the version.
bool is_version(std::string_view text);

// True exactly when `a` has higher precedence than `b`; build metadata never counts.
bool compare_versions(const SemVer& a, const SemVer& b);

// The text a release's version is shown under: the canonical version, else the tag as it is.
std::string version_label(const Release& release);

// Unix seconds of an RFC 3339 time ("2024-02-29T12:00:00+02:00", "... 12:00:00.5Z", no zone
// meaning UTC); none for a text it does not accept.
std::optional<std::int64_t> parse_rfc3339(std::string_view text);

// The decimal value of the bytes [start, end) of `text`: digits only, no sign; none when the
// range is empty, reversed, out of the text, or holds anything else.
std::optional<std::int64_t> parse_int_field(std::string_view text, std::size_t start, std::size_t end);

// Two digits ("07" is 7), or a sign and one digit ("+7" is 7, "-7" is -7); none otherwise.
std::optional<std::int64_t> parse_two_digits(char first, char second);

// Days from 1970-01-01 to the given date of the proleptic Gregorian calendar (month 1 to 12;
// the day is not checked against its month). Defined for years of magnitude below 10^15.
std::int64_t days_from_civil(std::int64_t year, std::int64_t month, std::int64_t day);

// What is known of an app's latest release.
struct ReleaseOutlook {
  enum class Kind : std::uint8_t {
    Checking = 0,  // nothing is known yet
    NotAvailableHere = 1,
    ComingSoon = 2,
    Known = 3,
  };
  Kind kind = Kind::Checking;
  bool has_build = false;        // Known: the latest release has a download for this computer
  std::optional<SemVer> latest;  // Known: the latest release's version, when it has one

  friend bool operator==(const ReleaseOutlook&, const ReleaseOutlook&) = default;
};

// The display state of an app.
enum class AppState : std::uint8_t {
  Checking = 0,
  Available = 1,
  UpToDate = 2,
  UpdateAvailable = 3,
  Installed = 4,
  NotAvailableHere = 5,
  ComingSoon = 6,
};

// `installed` is null when the app is not installed; only its version is read.
AppState app_state_from_versions(const InstalledApp* installed, const ReleaseOutlook& outlook);

}  // namespace tolvane::model
