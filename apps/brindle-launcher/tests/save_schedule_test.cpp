#include "save_schedule.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tolvane::launcher {
namespace {

using Clock = SaveSchedule::Clock;
using std::chrono::seconds;

TEST(SaveSchedule, ASaveFallsDueOnlyWhileSomethingWaits) {
  const Clock::time_point t0{};
  constexpr seconds kInterval{30};
  enum class Step { Frame, Save };
  struct Case {
    std::string what;
    Step step;
    seconds at;
    bool unsaved;
    seconds interval;
    std::optional<seconds> due;  // after the step, from t0
  };
  // One run through the window's life, each step after the one before.
  const std::vector<Case> cases = {
      {"nothing to save at the start: no wake-up", Step::Frame, seconds(0), false, kInterval, std::nullopt},
      {"an idle frame with nothing to save", Step::Frame, seconds(100), false, kInterval, std::nullopt},
      {"a change: due an interval after it", Step::Frame, seconds(200), true, kInterval, seconds(230)},
      {"a later frame keeps the time", Step::Frame, seconds(220), true, kInterval, seconds(230)},
      {"changed back: nothing waits", Step::Frame, seconds(225), false, kInterval, std::nullopt},
      {"changed again", Step::Frame, seconds(300), true, kInterval, seconds(330)},
      {"a failed save: again after the retry's delay", Step::Save, seconds(330), true, seconds(1), seconds(331)},
      {"the retry goes through: nothing waits", Step::Save, seconds(331), false, kInterval, std::nullopt},
      {"a frame after it", Step::Frame, seconds(400), false, kInterval, std::nullopt},
  };
  SaveSchedule schedule;
  for (const Case& c : cases) {
    if (c.step == Step::Frame) {
      schedule.after_frame(t0 + c.at, c.unsaved, c.interval);
    } else {
      schedule.after_save(t0 + c.at, c.unsaved, c.interval);
    }
    const std::optional<Clock::time_point> want = c.due ? std::optional<Clock::time_point>(t0 + *c.due) : std::nullopt;
    EXPECT_EQ(schedule.due(), want) << c.what;
    if (c.due) {
      EXPECT_FALSE(schedule.due_by(t0 + *c.due - seconds(1))) << c.what;
      EXPECT_TRUE(schedule.due_by(t0 + *c.due)) << c.what;
    } else {
      EXPECT_FALSE(schedule.due_by(t0 + seconds(100000))) << c.what;
    }
  }
}

}  // namespace
}  // namespace tolvane::launcher
