/*
 * Turns byte counts and moments in seconds into display text. Dates are first cut down to whole
 * UTC days and then split into year, month and day by civil_from_days, which also works before
 * 1970. relative_time words recent moments by their age and hands older ones to format_date.
 */
#include "ui/app/format.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string_view>

#include "ui/i18n/message_template.h"
#include "ui/i18n/translation_catalog.h"

namespace tolvane::ui {
namespace {

std::int64_t saturating_difference(std::int64_t now, std::int64_t moment) {
  std::int64_t elapsed = 0;
  if (__builtin_sub_overflow(now, moment, &elapsed)) {
    // The subtraction can overflow only when the signs differ: a negative moment makes the true
    // result too large, a positive one too small.
    return moment < 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
  }
  return elapsed;
}

struct CivilDate {
  std::int64_t year;
  unsigned month;  // 1..12
  unsigned day;    // 1..31
};

// Days since 1970-01-01 to the proleptic Gregorian date, in 400-year eras starting in March.
CivilDate civil_from_days(std::int64_t days) {
  // Moves day 0 to 1 March of year 0, so that a leap day is the last day of its counted year. Day
  // 0 becomes 719468: era 4, day 135080 of the era, year 369, day 306 of the year, month index 10,
  // which comes out as 1 January 1970.
  days += 719468;
  // Division truncates toward zero; taking off 146096 first makes it round down for negative days,
  // so day_of_era stays within 0 to 146096.
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const auto day_of_era = static_cast<std::uint64_t>(days - era * 146097);
  const std::uint64_t year_of_era = (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const std::uint64_t day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const std::uint64_t month_index = (5 * day_of_year + 2) / 153;
  const auto day = static_cast<unsigned>(day_of_year - (153 * month_index + 2) / 5 + 1);
  const auto month = static_cast<unsigned>(month_index < 10 ? month_index + 3 : month_index - 9);
  // January and February close a year that began the March before, so they belong to the next
  // calendar year.
  const std::int64_t year = static_cast<std::int64_t>(year_of_era) + era * 400 + (month <= 2 ? 1 : 0);
  return {year, month, day};
}

constexpr std::array<std::string_view, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

}  // namespace

// printf rounds a value to nearest with ties to even under the default rounding mode, which is
// the mode the window runs in.
std::string fixed_text(double value, int decimals) {
  std::array<char, 64> buffer{};
  const int length = std::snprintf(buffer.data(), buffer.size(), "%.*f", decimals, value);
  return length > 0 ? std::string(buffer.data(), static_cast<std::size_t>(length)) : std::string();
}

// There is no unit below KB here: 500 bytes read "0.5 KB".
std::string format_size(std::uint64_t bytes, bool arabic) {
  const auto value = static_cast<double>(bytes);
  if (bytes < 1'000'000) return fixed_text(value / 1e3, 1) + (arabic ? " ك.ب" : " KB");
  if (bytes < 1'000'000'000) return fixed_text(value / 1e6, 1) + (arabic ? " م.ب" : " MB");
  return fixed_text(value / 1e9, 1) + (arabic ? " غ.ب" : " GB");
}

std::string byte_size_text(std::uint64_t bytes) {
  const auto value = static_cast<double>(bytes);
  // Nothing is "0 KB"; a few bytes are "1 KB" rather than a rounded-down nothing.
  if (bytes == 0) return "0 KB";
  // Units are powers of 1024, and KB and MB are rounded to whole numbers: 1536 bytes read "2 KB",
  // and so do 2560, as a tie goes to the even number.
  if (bytes < (1ULL << 20)) return fixed_text(std::max(value / 1024.0, 1.0), 0) + " KB";
  if (bytes < (1ULL << 30)) return fixed_text(value / 1048576.0, 0) + " MB";
  return fixed_text(value / 1073741824.0, 1) + " GB";
}

std::string relative_time(std::int64_t moment, std::int64_t now) {
  const std::int64_t elapsed = saturating_difference(now, moment);
  const LanguageCatalog& language = current_language();
  // A moment in the future gives a negative age and lands here too.
  if (elapsed < 60) return std::string(tr("just now"));
  if (elapsed < 3600) {
    return tr_plural(language, static_cast<std::uint64_t>(elapsed / 60), "{n} min ago", "{n} min ago");
  }
  if (elapsed < 86400) {
    return tr_plural(language, static_cast<std::uint64_t>(elapsed / 3600), "{n} h ago", "{n} h ago");
  }
  // Goes by age, not by the calendar: 24 up to 48 hours is "yesterday", so the day counts below
  // start at 2.
  if (elapsed < 172800) return std::string(tr("yesterday"));
  if (elapsed < 2592000) {
    return tr_plural(language, static_cast<std::uint64_t>(elapsed / 86400), "{n} day ago", "{n} days ago");
  }
  return format_date(moment);
}

std::string format_date(std::int64_t moment) {
  // Rounds down where division alone would round toward zero: moment -1 gives day -1, 31 December
  // 1969, instead of day 0.
  const std::int64_t days = moment / 86400 - (moment % 86400 < 0 ? 1 : 0);
  const CivilDate date = civil_from_days(days);
  const std::string_view month = tr_ctx(current_language(), "month", kMonths[date.month - 1]);
  const std::string day = std::to_string(date.day);
  const std::string year = std::to_string(date.year);
  return fill_placeholders(tr("{month} {day}, {year}"), {{"month", month}, {"day", day}, {"year", year}});
}

std::string utc_minute_text(std::int64_t moment) {
  const std::int64_t days = moment / 86400 - (moment % 86400 < 0 ? 1 : 0);
  // With days rounded down this stays within 0 to 86399: moment -1 gives 86399 and prints as
  // "1969-12-31 23:59 UTC". Seconds are dropped, not rounded.
  const std::int64_t seconds = moment - days * 86400;
  const CivilDate date = civil_from_days(days);
  std::array<char, 64> buffer{};
  std::snprintf(buffer.data(), buffer.size(), "%04lld-%02u-%02u %02lld:%02lld UTC", static_cast<long long>(date.year),
                date.month, date.day, static_cast<long long>(seconds / 3600),
                static_cast<long long>(seconds % 3600 / 60));
  return buffer.data();
}

}  // namespace tolvane::ui
