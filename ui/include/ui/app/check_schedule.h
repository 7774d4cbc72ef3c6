#pragma once
// When the next update check is due: the user's interval, and after a check that failed a shorter
// wait that doubles with each failure in a row.

#include <cstdint>
#include <optional>

#include "ui/app/app_row.h"

namespace tolvane::ui {

struct LauncherApp;

// Seconds between scheduled checks; none when the user turned them off.
std::optional<std::int64_t> check_interval(const LauncherApp& app, bool catalog_override);

// The wait before the next check after `failures` (at least 1) failed checks in a row, before
// jitter: 240 s, then doubled each time up to an hour. Never shorter than the backend's own spacing
// of refreshes.
std::int64_t check_retry_delay(std::uint32_t failures);

// The retry wait after `failures` failed checks, spread by `fraction` (0 to 1) over 80 % to 120 %
// of it, whole seconds.
std::int64_t jittered_retry_delay(std::uint32_t failures, double fraction);

// A random fraction in [0, 1) that spreads the retries of many computers.
double retry_fraction();

// Whether the row's check failed: its download index could not be fetched or trusted.
bool check_failed(const AppRow& row);

// Unix seconds at which the next scheduled check is due; none when checks are off or none ran yet.
std::optional<std::int64_t> next_check_at(const LauncherApp& app, bool catalog_override);

}  // namespace tolvane::ui
