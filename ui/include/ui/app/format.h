#pragma once
// Text forms of byte counts, ages and calendar dates, in the current interface language.

#include <cstdint>
#include <string>

namespace tolvane::ui {

// `value` with exactly `decimals` decimals, rounded to nearest with halves to even.
std::string fixed_text(double value, int decimals);

// Powers of 1000 with one decimal ("12.3 MB"); `arabic` picks the Arabic unit texts.
std::string format_size(std::uint64_t bytes, bool arabic);

// Powers of 1024, English units, halves rounded to even: "1 KB" at least, "12 MB", "1.5 GB".
std::string byte_size_text(std::uint64_t bytes);

// The age of a Unix moment seen from `now`: "just now", "{n} min ago", "{n} h ago", "yesterday",
// "{n} days ago", and the date from 30 days on.
std::string relative_time(std::int64_t moment, std::int64_t now);

// The UTC calendar date of a Unix moment, "{month} {day}, {year}" in the language's own order.
std::string format_date(std::int64_t moment);

}  // namespace tolvane::ui
