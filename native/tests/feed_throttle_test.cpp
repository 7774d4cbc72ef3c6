/*
 * Checks the feed throttle with exact numbers by passing in the clock and the random fraction
 * instead of reading them. State comes from a small JSON file in a temporary folder,
 * note_feed_request and record_feed_answer change it, and throttle_wait turns it into seconds to
 * wait. The tests follow that path from stored values, through the loose spacing and the strict
 * quota, to the back-off after failures and overload answers, including both ends of the 64-bit
 * time range.
 */
#include "native/source/feed_throttle.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "test_files.h"
#include "testsupport/temp_dir.h"

namespace tolvane::native {
namespace {

using test_files::read_file;
using test_files::write_file;
using Kind = FeedAnswer::Kind;

// A fixed Unix time in seconds that stands in for the clock, so expected times are plain sums.
constexpr std::int64_t kNow = 1'700'000'000;

struct FeedThrottleTest : ::testing::Test {
  testsupport::TempDir dir;
  // Nothing creates this file up front: a test that loads it without writing it first starts from
  // zeros, with the path already set for later writes.
  std::filesystem::path file = dir / "feed-throttle.json";

  FeedThrottle loaded(std::string_view text) {
    write_file(dir.path(), "feed-throttle.json", text);
    return load_feed_throttle(file, kNow);
  }
};

TEST_F(FeedThrottleTest, LoadingTheStoredValues) {
  struct Case {
    std::string text;
    std::int64_t not_before;
    std::uint32_t failures;
    std::uint32_t throttles;
  };
  const std::string twelve_hours = std::to_string(kNow + 43'200);
  // A bad value is dropped without its neighbours: 43'201 seconds ahead is one past the
  // twelve-hour limit and loads as 0, while the failures 1 and throttles 2 beside it are kept.
  const Case cases[] = {
      {R"({"failures":3})", 0, 3, 0},
      {R"({"not_before":5,"not_before":6})", 0, 0, 0},
      {R"({"not_before":)" + std::to_string(kNow + 43'201) + R"(,"failures":1,"throttles":2})", 0, 1, 2},
      {R"({"not_before":)" + twelve_hours + "}", kNow + 43'200, 0, 0},
      {R"({"throttles":4,"other":[1,2]})", 0, 0, 4},
      {R"({"failures":-1})", 0, 0, 0},
      {R"([0,1,2])", 0, 0, 0},
      {"not json", 0, 0, 0},
  };
  for (const Case& c : cases) {
    const FeedThrottle state = loaded(c.text);
    EXPECT_EQ(state.not_before, c.not_before) << c.text;
    EXPECT_EQ(state.failures, c.failures) << c.text;
    EXPECT_EQ(state.throttles, c.throttles) << c.text;
    // The strict mode is not derived from the stored counts; even a state with throttles 4 starts
    // loose.
    EXPECT_FALSE(state.strict);
    EXPECT_EQ(state.path, file);
  }
  // A missing file is no error and gives the same zeros as an unreadable one.
  const FeedThrottle missing = load_feed_throttle(dir / "none.json", kNow);
  EXPECT_EQ(missing.not_before, 0);
  EXPECT_EQ(missing.failures, 0u);
}

// No stored value may shut the feed out: times outside 2000 .. now + 12 hours count as none, and
// the wait never overflows into an endless one.
TEST_F(FeedThrottleTest, ExtremeStoredTimesNeverLockTheFeedOut) {
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  struct Case {
    std::int64_t stored;
    std::int64_t loaded;
    std::int64_t wait;
  };
  // Both borders are tried from each side. A time in the past is kept as stored and simply gives
  // no wait, while one second beyond the upper border is replaced by 0.
  const Case cases[] = {
      {kMin, 0, 0},
      {-1, 0, 0},
      {0, 0, 0},
      {946'684'799, 0, 0},  // the last second of 1999
      {946'684'800, 946'684'800, 0},
      {kNow - 1, kNow - 1, 0},
      {kNow, kNow, 0},
      {kNow + 1, kNow + 1, 1},
      {kNow + 43'200, kNow + 43'200, 43'200},
      {kNow + 43'201, 0, 0},
      {kMax, 0, 0},
  };
  for (const Case& c : cases) {
    const FeedThrottle state = loaded(R"({"not_before":)" + std::to_string(c.stored) + "}");
    EXPECT_EQ(state.not_before, c.loaded) << c.stored;
    EXPECT_EQ(throttle_wait(state, kNow), c.wait) << c.stored;
  }
}

TEST_F(FeedThrottleTest, TheWaitSaturatesForAnyStateAndClock) {
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  struct Case {
    std::int64_t not_before;
    std::vector<std::int64_t> recent;
    bool strict;
    std::int64_t now;
    std::int64_t wait;
  };
  // In the second case the distance from kMin to kMax does not fit in 64 bits, so the wait stops
  // at kMax. In the last, the strict minute of a request at kNow + 1 ends at kNow + 61, which is
  // 61 seconds after kNow.
  const Case cases[] = {
      {kMin, {}, false, kNow, 0},          {kMax, {}, false, kMin, kMax},
      {kMin, {}, false, kMax, 0},          {0, {kMin}, true, kMax, 0},  // a minute-old request from the far past
      {0, {kMax}, true, kMax, 0},                                       // its minute would end beyond the last second
      {0, {kMax - 1}, false, kMax - 1, 1},                              // loose spacing near the end of time
      {0, {kNow + 1}, true, kNow, 61},                                  // a request from the future still counts
  };
  for (const Case& c : cases) {
    FeedThrottle state;
    state.not_before = c.not_before;
    state.recent.assign(c.recent.begin(), c.recent.end());
    state.strict = c.strict;
    EXPECT_EQ(throttle_wait(state, c.now), c.wait) << c.not_before << " at " << c.now;
  }
  FeedThrottle state;
  // Noting the second request drops the first as too old. The age of kMin seen from kMax overflows
  // a plain subtraction, so the comparison has to manage without one.
  note_feed_request(state, kMin);
  note_feed_request(state, kMax);
  EXPECT_EQ(state.recent, std::deque<std::int64_t>{kMax});
}

TEST_F(FeedThrottleTest, TheTenthRequestMakesTheQuotaStrict) {
  FeedThrottle state = load_feed_throttle(file, kNow);
  // In loose mode requests one second apart need no wait. The wait is asked before the request is
  // noted, as a caller would do.
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(throttle_wait(state, kNow + i), 0) << i;
    note_feed_request(state, kNow + i);
  }
  // No answer was recorded here, so the noted requests alone switched the mode.
  EXPECT_TRUE(state.strict);
  // The eleventh waits until the tenth (at kNow + 9) is a minute old.
  EXPECT_EQ(throttle_wait(state, kNow + 10), 59);
  // At kNow + 69 the tenth request is exactly 60 seconds old. This request starts a new minute
  // that ends at kNow + 129, so 59 seconds remain at kNow + 70.
  note_feed_request(state, kNow + 69);
  EXPECT_EQ(throttle_wait(state, kNow + 70), 59);
  EXPECT_EQ(throttle_wait(state, kNow + 129), 0);
}

TEST_F(FeedThrottleTest, LooseSpacingGrowsWithFailures) {
  FeedThrottle state = load_feed_throttle(file, kNow);
  for (int i = 0; i < 3; ++i) {
    note_feed_request(state, kNow);
    record_feed_answer(state, {Kind::Failed, std::nullopt}, kNow, 0.5);
    // Before the strict mode a failure sets no back-off of its own.
    EXPECT_EQ(state.not_before, kNow);
  }
  EXPECT_EQ(state.failures, 3u);
  // The wait comes from the spacing after the last noted request, not from not_before, which is
  // already reached. Spacing is one second without failures and eight after three.
  EXPECT_EQ(throttle_wait(state, kNow), 8);
  EXPECT_EQ(throttle_wait(state, kNow + 8), 0);
  // With the server's delay the first failure waits for it.
  FeedThrottle fresh = load_feed_throttle(dir / "other.json", kNow);
  // The delay is taken as it is: a random fraction of 0.0 does not shorten the 30 seconds.
  record_feed_answer(fresh, {Kind::Failed, 30}, kNow, 0.0);
  EXPECT_EQ(fresh.not_before, kNow + 30);
}

TEST_F(FeedThrottleTest, StrictFailuresBackOffByDoublingMinutesWithJitter) {
  FeedThrottle state = load_feed_throttle(file, kNow);
  state.strict = true;
  // The unjittered back-off after the first to the seventh failure in a row. Doubling 1920 would
  // give 3840, so the one-hour cap takes over at the sixth.
  const std::int64_t bases[] = {120, 240, 480, 960, 1920, 3600, 3600};
  for (std::int64_t base : bases) {
    record_feed_answer(state, {Kind::Failed, std::nullopt}, kNow, 0.0);
    // A random fraction of 0.0 gives the shortest jitter, 0.8 of the base: 120 becomes 96 and 3600
    // becomes 2880.
    EXPECT_EQ(state.not_before, kNow + base * 8 / 10) << base;
  }
  // The answer raises the count to 6, whose base is 3600. A fraction just below 1 scales it by
  // almost 1.2, and the result rounds to 4320.
  state.failures = 5;
  record_feed_answer(state, {Kind::Failed, std::nullopt}, kNow, 0.999999);
  EXPECT_EQ(state.not_before, kNow + 4320);
  // A server delay longer than a day does not count.
  state.failures = 0;
  // 100'000 seconds is more than the 86'400 of a day, so the first back-off step applies; a
  // fraction of 0.5 leaves its 120 seconds unchanged.
  record_feed_answer(state, {Kind::Failed, 100'000}, kNow, 0.5);
  EXPECT_EQ(state.not_before, kNow + 120);
  // The file carries three values; the strict flag and the recent requests are not written.
  EXPECT_EQ(read_file(file), R"({"not_before":)" + std::to_string(kNow + 120) + R"(,"failures":1,"throttles":0})");
}

TEST_F(FeedThrottleTest, OverloadAnswers) {
  struct Case {
    std::uint32_t earlier_throttles;
    std::optional<std::int64_t> delay;
    double r;
    std::int64_t wait;
  };
  // The own back-off starts at 900 seconds, doubles with each earlier throttle and stops at
  // 21'600. Four earlier throttles give 900 * 16 = 14'400, which beats a server delay of 60. A
  // usable server delay may exceed that cap, as 30'000 does, but 100'000 and -5 are ignored.
  // Jitter only lengthens here: a fraction of 0.5 multiplies by 1.25, so 900 becomes 1125.
  const Case cases[] = {
      {0, 100'000, 0.0, 900},       {0, 100'000, 0.5, 1125}, {0, 30'000, 0.0, 30'000},       {0, 30'000, 0.5, 37'500},
      {1, std::nullopt, 0.0, 1800}, {4, 60, 0.0, 14'400},    {9, std::nullopt, 0.0, 21'600}, {0, -5, 0.0, 900},
  };
  for (const Case& c : cases) {
    FeedThrottle state = load_feed_throttle(file, kNow);
    state.failures = 2;
    state.throttles = c.earlier_throttles;
    record_feed_answer(state, {Kind::Throttled, c.delay}, kNow, c.r);
    EXPECT_EQ(state.not_before, kNow + c.wait) << c.earlier_throttles << " " << c.r;
    // Overload answers have their own counter and leave the failure count alone.
    EXPECT_EQ(state.failures, 2u);
    EXPECT_EQ(state.throttles, c.earlier_throttles + 1);
    EXPECT_TRUE(state.strict);
  }
}

TEST_F(FeedThrottleTest, SuccessClearsAndWritesOnlyOnChange) {
  FeedThrottle state = load_feed_throttle(file, kNow);
  record_feed_answer(state, {Kind::Ok, std::nullopt}, kNow, 0.5);
  EXPECT_TRUE(state.strict);
  // The success changed only the strict flag, which is not stored, so there was nothing to write.
  EXPECT_FALSE(std::filesystem::exists(file));
  state.failures = 4;
  state.throttles = 1;
  state.not_before = kNow + 10;
  record_feed_answer(state, {Kind::Ok, std::nullopt}, kNow, 0.5);
  // Clearing writes explicit zeros over the old values instead of deleting the file.
  EXPECT_EQ(read_file(file), R"({"not_before":0,"failures":0,"throttles":0})");
  const FeedThrottle again = load_feed_throttle(file, kNow);
  EXPECT_EQ(again.failures, 0u);
}

TEST_F(FeedThrottleTest, FailureCountsStopAtTheirLargestValue) {
  FeedThrottle state = load_feed_throttle(file, kNow);
  state.strict = true;
  state.failures = std::numeric_limits<std::uint32_t>::max();
  // One more failure must not wrap the count to 0, which would restart the back-off at its
  // shortest step. With the clock 10 seconds before the last representable time, not_before must
  // stop there too.
  record_feed_answer(state, {Kind::Failed, std::nullopt}, std::numeric_limits<std::int64_t>::max() - 10, 0.5);
  EXPECT_EQ(state.failures, std::numeric_limits<std::uint32_t>::max());
  EXPECT_EQ(state.not_before, std::numeric_limits<std::int64_t>::max());
}

// The jitter formulas take a fraction from 0 up to but not including 1; a thousand draws sample
// that range.
TEST(RandomFraction, StaysInTheUnitInterval) {
  for (int i = 0; i < 1000; ++i) {
    const double r = random_fraction();
    EXPECT_GE(r, 0.0);
    EXPECT_LT(r, 1.0);
  }
}

}  // namespace
}  // namespace tolvane::native
