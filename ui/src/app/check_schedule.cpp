/*
 * Decides when the next automatic check is due and how long to wait after failed ones, in seconds.
 * The settings give the regular interval, and failures in a row give a growing delay that is
 * spread at random. next_check_at joins the last check, the interval and the stored retry moment.
 */
#include "ui/app/check_schedule.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <variant>

#include "ui/app/launcher_app.h"

namespace tolvane::ui {

namespace {

constexpr std::int64_t kFirstRetry = 240;
constexpr std::int64_t kLongestRetry = 3'600;

}  // namespace

std::optional<std::int64_t> check_interval(const LauncherApp& app, bool catalog_override) {
  if (catalog_override) {
    switch (app.settings.kesmark.automatic_checks) {
      case AutoCheck::Off:
        return std::nullopt;
      case AutoCheck::Daily:
        return 86'400;
      case AutoCheck::Weekly:
        return 604'800;
    }
    return std::nullopt;
  }
  if (app.settings.check_every == CheckEvery::Never) return std::nullopt;
  return 300;
}

// Failures 1 to 4 give 240, 480, 960 and 1920; the fifth would give 3840 and is held at 3600.
// Limiting the doublings keeps the shift small however high the count grows, and 0 failures counts
// as one.
std::int64_t check_retry_delay(std::uint32_t failures) {
  const std::uint32_t doublings = std::min<std::uint32_t>(failures == 0 ? 0 : failures - 1, 5);
  return std::min(kFirstRetry << doublings, kLongestRetry);
}

std::int64_t jittered_retry_delay(std::uint32_t failures, double fraction) {
  const double clamped = std::clamp(fraction, 0.0, 1.0);
  // The factor runs from 0.8 to 1.2, so a first failure waits 192 to 288 seconds. It is applied
  // after the cap, so the longest wait is 4320, not 3600.
  return std::llround(static_cast<double>(check_retry_delay(failures)) * (0.8 + 0.4 * clamped));
}

double retry_fraction() {
  // Each thread seeds its own generator once, so calls from several threads share no state.
  thread_local std::mt19937_64 generator{std::random_device{}()};
  return std::uniform_real_distribution<double>(0.0, 1.0)(generator);
}

// An app that is not available with no fault is a proper answer, not a failure, and causes no
// early retry.
bool check_failed(const AppRow& row) {
  const auto* failed = row.check ? std::get_if<native::CheckNotAvailable>(&*row.check) : nullptr;
  return failed != nullptr && failed->fault != native::CheckFault::None;
}

std::optional<std::int64_t> next_check_at(const LauncherApp& app, bool catalog_override) {
  const std::optional<std::int64_t> interval = check_interval(app, catalog_override);
  if (!interval || !app.settings.last_check) return std::nullopt;
  const std::int64_t regular = *app.settings.last_check + *interval;
  // A retry can only bring the check forward: with a last check at 1000 and an interval of 300, a
  // retry at 1240 wins, but one at 4600 leaves 1300. With checks turned off, the retry is not
  // looked at.
  if (app.check_retry_at) return std::min(regular, *app.check_retry_at);
  return regular;
}

}  // namespace tolvane::ui
