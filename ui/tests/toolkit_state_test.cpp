// The toolkit's frame-free state: typed memory, animations and the repaint deadline.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/toolkit/animation.h"
#include "ui/toolkit/memory.h"
#include "ui/toolkit/repaint_scheduler.h"

namespace tolvane::ui {
namespace {

// Checks toolkit state that needs no window: records kept by id and type, values that move over
// time, and the moment of the next repaint. Animations and RepaintScheduler take the time as an
// argument, so the tests step a made-up clock and the expected values can be worked out by hand.
// State carries over from call to call within a test, so moving, adding or dropping a call changes
// the results after it. CacheView is only a sample record for the memory test.
struct CacheView {
  std::string folder;
  std::uint64_t bytes = 0;
  double updated_at = 0;
};

TEST(TypedMemory, KeepsRecordsByIdAndTypeTogether) {
  TypedMemory memory;
  EXPECT_EQ(memory.get<CacheView>("kesmark-download-cache-state"), nullptr);
  memory.insert("kesmark-download-cache-state", CacheView{"/tmp/d", 42, 1.5});
  ASSERT_NE(memory.get<CacheView>("kesmark-download-cache-state"), nullptr);
  EXPECT_EQ(memory.get<CacheView>("kesmark-download-cache-state")->bytes, 42u);
  // Another type under the same id finds nothing rather than misreading the record.
  EXPECT_EQ(memory.get<double>("kesmark-download-cache-state"), nullptr);
  // get_or_insert keeps an existing record of its type and replaces one of another type.
  memory.get_or_insert<CacheView>("kesmark-download-cache-state").bytes += 1;
  // get_or_insert returns a reference to the stored record, not to a copy, so adding 1 through it
  // turns the stored 42 into 43.
  EXPECT_EQ(memory.get<CacheView>("kesmark-download-cache-state")->bytes, 43u);
  // The id holds a CacheView at this point, so asking for a double replaces it with the given 7.0.
  // The next check shows that the old record is gone: an id holds one record, not one for each
  // type.
  EXPECT_EQ(memory.get_or_insert<double>("kesmark-download-cache-state", 7.0), 7.0);
  EXPECT_EQ(memory.get<CacheView>("kesmark-download-cache-state"), nullptr);
  memory.insert("kesmark-card-seen-times", std::vector<int>{1, 2});
  EXPECT_EQ(memory.size(), 2u);
  memory.remove("kesmark-card-seen-times");
  EXPECT_FALSE(memory.contains("kesmark-card-seen-times"));
  // Removing an id that was never stored does nothing. The size of 1 left over is the double.
  memory.remove("never-stored");
  EXPECT_EQ(memory.size(), 1u);
}

TEST(Animations, FlagsFadeOverTheirDurationAndTurnBackMidway) {
  Animations animations;
  // A new flag starts where it is going.
  EXPECT_EQ(animations.animate_bool("drawer", false, 0.0, 0.2f, Easing::Linear), 0.0f);
  EXPECT_FALSE(animations.in_progress());
  EXPECT_NEAR(animations.animate_bool("drawer", true, 0.1, 0.2f, Easing::Linear), 0.0f, 1e-6f)
      << "the first call after the change only notes the time";
  // 0.1 s have passed since the call that noted the time, half of the 0.2 s duration, so the value
  // is 0.5.
  EXPECT_NEAR(animations.animate_bool("drawer", true, 0.2, 0.2f, Easing::Linear), 0.5f, 1e-5f);
  EXPECT_TRUE(animations.in_progress());
  // Turning back from one half: down again at the same speed.
  EXPECT_NEAR(animations.animate_bool("drawer", false, 0.25, 0.2f, Easing::Linear), 0.25f, 1e-5f);
  // The step before took 0.05 s of 0.2 s, a quarter of the range, and brought 0.5 down to 0.25.
  // This one lasts 0.75 s, far more than is left, and the value must stop at 0 instead of running
  // below it.
  EXPECT_NEAR(animations.animate_bool("drawer", false, 1.0, 0.2f, Easing::Linear), 0.0f, 1e-6f);
  animations.begin_frame();
  EXPECT_EQ(animations.animate_bool("drawer", false, 1.1, 0.2f), 0.0f);
  EXPECT_FALSE(animations.in_progress());
  // Ease-out cubic runs ahead of linear.
  EXPECT_NEAR(ease(Easing::EaseOutCubic, 0.5f), 0.875f, 1e-6f);
  // At one half the curve gives 1 - 0.5^3 = 0.875. Progress past 1 is held at 1; the bare formula
  // would give 2 for an input of 2.
  EXPECT_EQ(ease(Easing::EaseOutCubic, 2.0f), 1.0f);
}

TEST(Animations, ValuesGlideFromWhereTheyAreShown) {
  Animations animations;
  EXPECT_EQ(animations.animate_value("width", 100.0f, 0.0, 1.0f, Easing::Linear), 100.0f);
  // This call only sets the glide from 100 to 200 going at time 1.0, so its result is not read.
  // Half a second into the one-second duration the value is 150.
  animations.animate_value("width", 200.0f, 1.0, 1.0f, Easing::Linear);
  EXPECT_NEAR(animations.animate_value("width", 200.0f, 1.5, 1.0f, Easing::Linear), 150.0f, 1e-3f);
  // A new target midway starts from 150.
  EXPECT_NEAR(animations.animate_value("width", 100.0f, 1.5, 1.0f, Easing::Linear), 150.0f, 1e-3f);
  // The second glide runs from 150 to 100 and began at 1.5, so at 2.0 it is halfway, at 125. By
  // 3.0 its second is over and the value is exactly the target, hence the exact comparison below.
  EXPECT_NEAR(animations.animate_value("width", 100.0f, 2.0, 1.0f, Easing::Linear), 125.0f, 1e-3f);
  EXPECT_EQ(animations.animate_value("width", 100.0f, 3.0, 1.0f, Easing::Linear), 100.0f);
}

TEST(Animations, ReducedMotionEndsEveryAnimationAtOnce) {
  Animations animations;
  animations.set_reduced_motion(true);
  animations.animate_bool("drawer", false, 0.0, 0.22f);
  // The clock has not moved since the call before, yet the flag is already at its end: with
  // reduced motion no time needs to pass.
  EXPECT_EQ(animations.animate_bool("drawer", true, 0.0, 0.22f), 1.0f);
  animations.animate_value("x", 0.0f, 0.0, 0.5f);
  EXPECT_EQ(animations.animate_value("x", 300.0f, 0.01, 0.5f), 300.0f);
  EXPECT_FALSE(animations.in_progress()) << "nothing to repaint for";
}

TEST(RepaintScheduler, KeepsTheEarliestDeadline) {
  EXPECT_EQ(repaint_delay_seconds(RepaintDelay::Now), 0.0);
  EXPECT_EQ(repaint_delay_seconds(RepaintDelay::Frame), 0.016);
  EXPECT_EQ(repaint_delay_seconds(RepaintDelay::Short), 0.05);
  EXPECT_EQ(repaint_delay_seconds(RepaintDelay::Medium), 0.25);
  EXPECT_EQ(repaint_delay_seconds(RepaintDelay::Idle), 60.0);

  RepaintScheduler scheduler;
  // The second argument is the longest wait allowed, and it is what comes back when there is no
  // deadline.
  EXPECT_EQ(scheduler.wait_seconds(10.0, 60.0), 60.0) << "nothing requested";
  scheduler.request(10.0, RepaintDelay::Idle);
  scheduler.request(10.0, RepaintDelay::Medium);
  scheduler.request(10.0, RepaintDelay::Idle);  // later: ignored
  // The requests ask for 70.0, 10.25 and 70.0 again. The earliest wins whatever the order they
  // arrive in.
  EXPECT_DOUBLE_EQ(*scheduler.deadline(), 10.25);
  scheduler.request(10.2, RepaintDelay::Short);
  EXPECT_DOUBLE_EQ(*scheduler.deadline(), 10.25) << "10.2 + 0.05 is later";
  scheduler.request(10.2, RepaintDelay::Frame);
  EXPECT_DOUBLE_EQ(*scheduler.deadline(), 10.216);
  EXPECT_NEAR(scheduler.wait_seconds(10.2, 60.0), 0.016, 1e-9);
  // The deadline of 10.216 has passed by 0.784 s. The wait is held at zero and must not turn
  // negative.
  EXPECT_EQ(scheduler.wait_seconds(11.0, 60.0), 0.0) << "overdue";
  // A frame before the deadline leaves it; the frame at it meets it.
  scheduler.begin_frame(10.21);
  EXPECT_TRUE(scheduler.deadline().has_value());
  scheduler.begin_frame(10.216);
  EXPECT_FALSE(scheduler.deadline().has_value());
  // The deadline before this was cleared, so this request sets a new one at 20.0 itself. The wait
  // of 0 differs from having no request, which would give the full 60.
  scheduler.request(20.0, RepaintDelay::Now);
  EXPECT_EQ(scheduler.wait_seconds(20.0, 60.0), 0.0);
}

}  // namespace
}  // namespace tolvane::ui
