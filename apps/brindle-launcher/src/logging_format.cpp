/*
 * Builds the text of one log record: a bracketed head with the UTC time, the level and the target,
 * then the message. format_log_record appends the pieces to one string, taking the time from
 * utc_timestamp and the level's name and colour from two switches. The functions work on their
 * arguments and share only constants, so they may be called in any order.
 */
#include "logging_format.h"

#include <cstdio>

namespace tolvane::launcher {

namespace {

constexpr std::string_view kReset = "\x1b[0m";
constexpr std::string_view kDim = "\x1b[2m";

// The names are padded to five characters, so the targets of successive records start in the same
// column.
std::string_view level_column(platform::LogLevel level) {
  switch (level) {
    case platform::LogLevel::Error:
      return "ERROR";
    case platform::LogLevel::Warn:
      return "WARN ";
    case platform::LogLevel::Info:
      return "INFO ";
    case platform::LogLevel::Debug:
      return "DEBUG";
    case platform::LogLevel::Trace:
      return "TRACE";
  }
  return "TRACE";
}

std::string_view level_colour(platform::LogLevel level) {
  switch (level) {
    case platform::LogLevel::Error:
      return "\x1b[31m";
    case platform::LogLevel::Warn:
      return "\x1b[33m";
    case platform::LogLevel::Info:
      return "\x1b[32m";
    case platform::LogLevel::Debug:
      return "\x1b[34m";
    case platform::LogLevel::Trace:
      return "\x1b[36m";
  }
  return kReset;
}

// Days since 1970-01-01 to a proleptic Gregorian date (Howard Hinnant's civil_from_days).
void civil_from_days(std::int64_t days, std::int64_t& year, unsigned& month, unsigned& day) {
  // Counts from 0000-03-01 instead, so that a leap day is the last day of the counted year. Day 0
  // becomes 719468: era 4, yoe 369, doy 306, which comes out as 1970-01-01.
  days += 719468;
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const auto doe = static_cast<unsigned>(days - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Months count from March: 0 is March and 10 is January, so January and February belong to the
  // next calendar year and add one below.
  const unsigned mp = (5 * doy + 2) / 153;
  day = doy - (153 * mp + 2) / 5 + 1;
  month = mp < 10 ? mp + 3 : mp - 9;
  year = static_cast<std::int64_t>(yoe) + era * 400 + (month <= 2 ? 1 : 0);
}

}  // namespace

bool colour_from_style(std::optional<std::string_view> style) { return style && *style == "always"; }

std::string utc_timestamp(std::int64_t unix_seconds) {
  std::int64_t days = unix_seconds / 86400;
  std::int64_t rest = unix_seconds % 86400;
  // Division rounds towards zero, so a time before 1970 leaves a negative rest. For -1 the
  // borrowed day gives day -1 and second 86399, which is 1969-12-31T23:59:59Z.
  if (rest < 0) {
    rest += 86400;
    --days;
  }
  std::int64_t year = 0;
  unsigned month = 0;
  unsigned day = 0;
  civil_from_days(days, year, month, day);
  char text[48];
  std::snprintf(text, sizeof text, "%04lld-%02u-%02uT%02lld:%02lld:%02lldZ", static_cast<long long>(year), month, day,
                static_cast<long long>(rest / 3600), static_cast<long long>(rest / 60 % 60),
                static_cast<long long>(rest % 60));
  return text;
}

std::string format_log_record(std::int64_t unix_seconds, platform::LogLevel level, std::string_view target,
                              std::string_view message, bool colour) {
  std::string line;
  line.reserve(message.size() + target.size() + 40);
  if (colour) line += kDim;
  line += '[';
  if (colour) line += kReset;
  line += utc_timestamp(unix_seconds);
  line += ' ';
  if (colour) line += level_colour(level);
  line += level_column(level);
  if (colour) line += kReset;
  line += ' ';
  line += target;
  if (colour) line += kDim;
  line += ']';
  if (colour) line += kReset;
  line += ' ';
  for (const char c : message) {
    line += c;
    if (c == '\n') line += "    ";
  }
  line += '\n';
  return line;
}

}  // namespace tolvane::launcher
