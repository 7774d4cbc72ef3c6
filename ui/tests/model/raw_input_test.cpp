// Wheel slicing under reduced motion, as tables of event lists.

#include <gtest/gtest.h>

#include <vector>

#include "ui/app/raw_input.h"

namespace tolvane::ui {
namespace {

// Feeds lists of input events through raw_input_fixup and compares the whole list afterwards, so
// count, order and unit are all checked. With reduced motion on, a Move step is converted to
// points by the scale and replaced, in its place, by equal slices; everything else passes through.
// The helpers build one wheel event or a run of equal ones.
WheelEvent wheel(float dx, float dy, WheelUnit unit = WheelUnit::Point, WheelPhase phase = WheelPhase::Move,
                 std::uint8_t modifiers = 0) {
  return {{dx, dy}, unit, phase, modifiers};
}

std::vector<RawInputEvent> slices(int n, float dx, float dy, std::uint8_t modifiers = 0) {
  return std::vector<RawInputEvent>(static_cast<std::size_t>(n),
                                    wheel(dx, dy, WheelUnit::Point, WheelPhase::Move, modifiers));
}

// One line counts as 40 points and one page as 700, which the expected slice counts below rely on.
constexpr WheelScale kScale{40.0f, 700.0f};

TEST(RawInput, WithoutReducedMotionNothingChanges) {
  RawInput input{{wheel(0, 1, WheelUnit::Line), OtherInputEvent{1}}};
  const std::vector<RawInputEvent> before = input.events;
  raw_input_fixup(false, kScale, input);
  EXPECT_EQ(input.events, before);
}

TEST(RawInput, MoveStepsBecomeSlicesOfAtMostFourPoints) {
  struct Case {
    const char* what;
    WheelEvent in;
    std::vector<RawInputEvent> out;
  };
  // Both axes count towards the limit: two slices of (3, -3) would keep each axis below 4 but be
  // about 4.24 points long, so there are three. At the upper end 410 lines make 16,400 points,
  // just over the limit, and the event stays whole in lines.
  const std::vector<Case> cases = {
      {"3 pt: one slice", wheel(0, 3), slices(1, 0, 3)},
      {"(6, -6) pt: three of (2, -2)", wheel(6, -6), slices(3, 2, -2)},
      {"a line of 40 pt: ten of 4", wheel(0, 1, WheelUnit::Line), slices(10, 0, 4)},
      {"a page of 700 pt: 175 of 4", wheel(0, 1, WheelUnit::Page), slices(175, 0, 4)},
      {"modifiers travel with the slices", wheel(8, 0, WheelUnit::Point, WheelPhase::Move, 3), slices(2, 4, 0, 3)},
      {"a zero step stays", wheel(0, 0, WheelUnit::Line), {wheel(0, 0, WheelUnit::Line)}},
      {"16,384 pt is 4,096 slices", wheel(0, 16384), slices(4096, 0, 4)},
      {"more than 16,384 pt stays in its unit", wheel(0, 410, WheelUnit::Line), {wheel(0, 410, WheelUnit::Line)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RawInput input{{c.in}};
    raw_input_fixup(true, kScale, input);
    EXPECT_EQ(input.events, c.out);
  }
}

// Only Move steps are sliced and counted. The Start, End and Cancel events keep their unit and add
// nothing to the distance, which is 8 - 4 = 4 before slicing and 4 + 4 - 4 = 4 after it.
TEST(RawInput, OtherEventsAndOtherPhasesKeepTheirPlacesBetweenTheSlices) {
  RawInput input{{OtherInputEvent{1}, wheel(0, 1, WheelUnit::Line, WheelPhase::Start), wheel(0, 8), OtherInputEvent{2},
                  wheel(0, 5, WheelUnit::Point, WheelPhase::End), wheel(0, -4),
                  wheel(0, 2, WheelUnit::Line, WheelPhase::Cancel)}};
  raw_input_fixup(true, kScale, input);
  const std::vector<RawInputEvent> want = {OtherInputEvent{1}, wheel(0, 1, WheelUnit::Line, WheelPhase::Start),
                                           wheel(0, 4),        wheel(0, 4),
                                           OtherInputEvent{2}, wheel(0, 5, WheelUnit::Point, WheelPhase::End),
                                           wheel(0, -4),       wheel(0, 2, WheelUnit::Line, WheelPhase::Cancel)};
  EXPECT_EQ(input.events, want);
  // Slicing keeps the distance.
  EXPECT_EQ(wheel_points(input, kScale), (Vec2{0, 4}));
}

}  // namespace
}  // namespace tolvane::ui
