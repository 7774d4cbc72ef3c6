#pragma once
// When the window must draw again without new input: the earliest of all requested deadlines.
// Pure: times are seconds on the caller's clock.

#include <cstdint>
#include <optional>

namespace tolvane::ui {

// The delays the program asks for: at once, the next display frame, progress updates, slow
// indicators and the once-a-minute refresh of relative times.
enum class RepaintDelay : std::uint8_t { Now, Frame, Short, Medium, Idle };

// 0, 0.016, 0.05, 0.25 and 60 seconds.
double repaint_delay_seconds(RepaintDelay delay);

class RepaintScheduler {
 public:
  // Keeps now + delay when it is earlier than the deadline already held.
  void request(double now, RepaintDelay delay) { request_after(now, repaint_delay_seconds(delay)); }
  void request_after(double now, double seconds);

  std::optional<double> deadline() const { return deadline_; }

  // Seconds to wait for input before drawing again: 0 when the deadline has come, `idle` when none
  // is held.
  double wait_seconds(double now, double idle) const;

  // A frame starts: a deadline that has come is met by it.
  void begin_frame(double now);

 private:
  std::optional<double> deadline_;
};

}  // namespace tolvane::ui
