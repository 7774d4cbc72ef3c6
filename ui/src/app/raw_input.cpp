/*
 * Turns wheel events into points and, under reduced motion, cuts long wheel moves into short ones.
 * raw_input_fixup rewrites the event list in place, and wheel_points adds up the moves of a list.
 * Both convert through in_points, so a list gives the same total before and after the cutting,
 * apart from float rounding.
 */
#include "ui/app/raw_input.h"

#include <algorithm>
#include <cmath>

namespace tolvane::ui {

namespace {

constexpr float kSlicePoints = 4.0f;
constexpr double kMaxSlices = 4096.0;

bool is_wheel_move(const RawInputEvent& event) {
  const auto* wheel = std::get_if<WheelEvent>(&event);
  return wheel != nullptr && wheel->phase == WheelPhase::Move;
}

Vec2 in_points(const WheelEvent& wheel, const WheelScale& scale) {
  switch (wheel.unit) {
    case WheelUnit::Point:
      return wheel.amount;
    case WheelUnit::Line:
      return wheel.amount * scale.line_points;
    case WheelUnit::Page:
      return wheel.amount * scale.page_points;
  }
  return wheel.amount;
}

}  // namespace

void raw_input_fixup(bool reduced_motion, const WheelScale& scale, RawInput& input) {
  if (!reduced_motion) return;
  // With no wheel move in the list there is nothing to cut, and the copy is spared.
  if (std::none_of(input.events.begin(), input.events.end(), is_wheel_move)) return;
  std::vector<RawInputEvent> rebuilt;
  rebuilt.reserve(input.events.size());
  for (const RawInputEvent& event : input.events) {
    if (!is_wheel_move(event)) {
      rebuilt.push_back(event);
      continue;
    }
    const WheelEvent& wheel = std::get<WheelEvent>(event);
    const Vec2 points = in_points(wheel, scale);
    // Both axes count together: a move of 0 by -50 points gives 50 / 4 = 12.5, so 13 slices of
    // about -3.85 points.
    const double n =
        std::ceil((std::fabs(static_cast<double>(points.x)) + std::fabs(static_cast<double>(points.y))) / kSlicePoints);
    // A zero step, a step too long to slice and a step that is not a number pass as they came.
    if (!(n >= 1.0 && n <= kMaxSlices)) {
      rebuilt.push_back(event);
      continue;
    }
    const auto count = static_cast<int>(n);
    // The slices are already in points, so a later in_points must not scale them by line or page
    // again.
    const WheelEvent slice{{points.x / static_cast<float>(count), points.y / static_cast<float>(count)},
                           WheelUnit::Point,
                           WheelPhase::Move,
                           wheel.modifiers};
    rebuilt.insert(rebuilt.end(), static_cast<std::size_t>(count), slice);
  }
  input.events = std::move(rebuilt);
}

Vec2 wheel_points(const RawInput& input, const WheelScale& scale) {
  Vec2 total;
  for (const RawInputEvent& event : input.events) {
    if (const auto* wheel = std::get_if<WheelEvent>(&event); wheel != nullptr && wheel->phase == WheelPhase::Move) {
      total = total + in_points(*wheel, scale);
    }
  }
  return total;
}

}  // namespace tolvane::ui
