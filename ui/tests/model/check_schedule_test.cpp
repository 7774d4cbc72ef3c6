// When the next update check is due, after checks that answered and after checks that failed.

#include "ui/app/check_schedule.h"

#include <gtest/gtest.h>

#include <cmath>

#include "app_test_fixture.h"
#include "ui/app/launcher_app.h"

namespace tolvane::ui {
namespace {

// Checks when the next update check runs. The retry functions turn a count of failures in a row
// into a wait and spread it with a fraction from 0 to 1. next_check_at then takes the earlier of
// that retry and the regular interval after the last check. check_failed says which results count
// as failures.
TEST(CheckRetry, DoublesFromFourMinutesUpToAnHourWithAFifthEitherWay) {
  // The wait is 240 s doubled per further failure. The fifth would be 3840 and is capped at 3600;
  // the huge counts make sure the doubling cannot overflow.
  const std::pair<std::uint32_t, std::int64_t> waits[] = {{1, 240},  {2, 480},  {3, 960},   {4, 1920},
                                                          {5, 3600}, {6, 3600}, {40, 3600}, {UINT32_MAX, 3600}};
  for (const auto& [failures, seconds] : waits) {
    EXPECT_EQ(check_retry_delay(failures), seconds) << failures;
    // The spread is applied after the cap, so 240 becomes 192 to 288 and 3600 may reach 4320.
    EXPECT_EQ(jittered_retry_delay(failures, 0.0), std::llround(seconds * 0.8)) << failures;
    EXPECT_EQ(jittered_retry_delay(failures, 1.0), std::llround(seconds * 1.2)) << failures;
  }
  for (int i = 0; i < 100; ++i) {
    const double r = retry_fraction();
    EXPECT_GE(r, 0.0);
    EXPECT_LT(r, 1.0);
  }
}

class CheckSchedule : public testing::AppTest {};

TEST_F(CheckSchedule, TheRetryComesBeforeTheIntervalButNeverAfterIt) {
  LauncherApp app = make_app();
  EXPECT_EQ(next_check_at(app, true), std::nullopt) << "no check ran yet";
  app.settings.last_check = 1'000'000;
  EXPECT_EQ(next_check_at(app, true), 1'000'000 + 86'400) << "daily under the catalog";
  app.check_retry_at = 1'000'250;
  EXPECT_EQ(next_check_at(app, true), 1'000'250);
  // A retry 250 s after the last check comes before either interval, 86,400 s with true or 300 s
  // with false.
  EXPECT_EQ(next_check_at(app, false), 1'000'250);
  app.check_retry_at = 1'000'900;
  EXPECT_EQ(next_check_at(app, false), 1'000'300) << "the five-minute interval comes first";
  app.settings.kesmark.automatic_checks = AutoCheck::Off;
  EXPECT_EQ(next_check_at(app, true), std::nullopt) << "checks turned off: no retry either";
}

TEST_F(CheckSchedule, OnlyAnIndexThatCouldNotBeReadOrTrustedIsAFailedCheck) {
  AppRow row = new_app_row(model::active_profile(), model::active_profile()->apps.front());
  EXPECT_FALSE(check_failed(row));
  // A fault of None means the index was read and simply offers nothing here, so it is an answer
  // and not a failure.
  row.check = native::CheckNotAvailable{"no build for this computer", native::CheckFault::None};
  EXPECT_FALSE(check_failed(row));
  for (const native::CheckFault fault : {native::CheckFault::Offline, native::CheckFault::NotFound,
                                         native::CheckFault::SignatureInvalid, native::CheckFault::Expired}) {
    row.check = native::CheckNotAvailable{"reason", fault};
    EXPECT_TRUE(check_failed(row));
  }
  row.check = native::CheckComingSoon{};
  EXPECT_FALSE(check_failed(row));
}

}  // namespace
}  // namespace tolvane::ui
