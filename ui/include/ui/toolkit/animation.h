#pragma once
// Animations by id: a flag that fades in and out, or a number that glides to a new target, over a
// duration. Under reduced motion every animation ends at once. Pure: the time comes from the caller.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace tolvane::ui {

enum class Easing : std::uint8_t { Linear, EaseOutCubic };

float ease(Easing easing, float t);  // t in 0..1

class Animations {
 public:
  // 0..1 towards `target` (true: 1), the linear progress moving by elapsed time / `duration` and
  // then eased. A new id starts at its target; a reversal midway turns back from where it is.
  float animate_bool(std::string_view id, bool target, double now, float duration,
                     Easing easing = Easing::EaseOutCubic);

  // `target` reached from the value shown when the target last changed, over `duration` seconds.
  // A new id starts at its target.
  float animate_value(std::string_view id, float target, double now, float duration,
                      Easing easing = Easing::EaseOutCubic);

  void set_reduced_motion(bool reduced) { reduced_motion_ = reduced; }
  bool reduced_motion() const { return reduced_motion_; }

  // True when an animation was still under way at a call since begin_frame: the frame after it
  // must be drawn soon.
  bool in_progress() const { return in_progress_; }
  void begin_frame() { in_progress_ = false; }

  void forget(std::string_view id);

 private:
  struct Flag {
    float progress = 0.0f;  // linear
    double time = 0.0;      // of the last call
    bool moving = false;
  };
  struct Value {
    float from = 0.0f;
    float to = 0.0f;
    double start = 0.0;
  };
  std::map<std::string, Flag, std::less<>> flags_;
  std::map<std::string, Value, std::less<>> values_;
  bool reduced_motion_ = false;
  bool in_progress_ = false;
};

}  // namespace tolvane::ui
