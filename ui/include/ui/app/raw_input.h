#pragma once
// The window's own list of the input events of a frame, gathered before the toolkit sees them,
// and the one change the launcher makes to it: under reduced motion a wheel step becomes a run of
// slices of at most 4 points. Pure.

#include <cstdint>
#include <variant>
#include <vector>

#include "ui/toolkit/geometry.h"

namespace tolvane::ui {

enum class WheelUnit : std::uint8_t { Point, Line, Page };
enum class WheelPhase : std::uint8_t { Start, Move, End, Cancel };

struct WheelEvent {
  Vec2 amount;  // in `unit`s; positive y scrolls the content down
  WheelUnit unit = WheelUnit::Line;
  WheelPhase phase = WheelPhase::Move;
  std::uint8_t modifiers = 0;  // the platform's modifier bits, carried as they came
  friend bool operator==(const WheelEvent&, const WheelEvent&) = default;
};

// Any other input (pointer, key, text); only its place in the list matters here.
struct OtherInputEvent {
  std::uint32_t tag = 0;
  friend bool operator==(const OtherInputEvent&, const OtherInputEvent&) = default;
};

using RawInputEvent = std::variant<WheelEvent, OtherInputEvent>;

struct RawInput {
  std::vector<RawInputEvent> events;
};

// What turns wheel units into points: the toolkit's points per wheel line, and the page height.
struct WheelScale {
  float line_points = 40.0f;
  float page_points = 0.0f;
};

// While `reduced_motion` is set, every wheel event of the Move phase becomes n = ceil((|dx| +
// |dy|) / 4) equal slices in points, for 1 <= n <= 4096; other events and the rest stay as they
// are, in order.
void raw_input_fixup(bool reduced_motion, const WheelScale& scale, RawInput& input);

// The whole wheel movement of the list in points, for a toolkit that takes one sum per frame.
Vec2 wheel_points(const RawInput& input, const WheelScale& scale);

}  // namespace tolvane::ui
