/*
 * Works out where each animation stands from an id, a target and the current time given on every
 * call. On/off animations keep a linear progress that steps towards 0 or 1, while value animations
 * keep their two ends and a start time. An id met for the first time starts on its target, and
 * ease shapes only what is returned, not the stored progress.
 */
#include "ui/toolkit/animation.h"

#include <algorithm>

namespace tolvane::ui {

float ease(Easing easing, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  switch (easing) {
    case Easing::EaseOutCubic: {
      const float u = 1.0f - t;
      return 1.0f - u * u * u;
    }
    case Easing::Linear:
      break;
  }
  return t;
}

float Animations::animate_bool(std::string_view id, bool target, double now, float duration, Easing easing) {
  const float goal = target ? 1.0f : 0.0f;
  auto found = flags_.find(id);
  if (found == flags_.end()) found = flags_.emplace(std::string(id), Flag{goal, now, false}).first;
  Flag& flag = found->second;
  if (reduced_motion_ || duration <= 0.0f) {
    flag.progress = goal;
    flag.moving = false;
  } else if (flag.progress != goal) {
    // A motion starts from the call that sees the new target: time at rest does not count.
    if (flag.moving) {
      // The step is the share of the duration since the last call: 0.05 s of 0.2 s adds 0.25,
      // which EaseOutCubic shows as about 0.58. A target turned back midway goes on from the
      // progress reached.
      const float step = static_cast<float>(std::max(0.0, now - flag.time) / duration);
      flag.progress =
          goal > flag.progress ? std::min(goal, flag.progress + step) : std::max(goal, flag.progress - step);
    }
    flag.moving = flag.progress != goal;
  } else {
    flag.moving = false;
  }
  flag.time = now;
  if (flag.moving) in_progress_ = true;
  return ease(easing, flag.progress);
}

float Animations::animate_value(std::string_view id, float target, double now, float duration, Easing easing) {
  auto found = values_.find(id);
  if (found == values_.end()) found = values_.emplace(std::string(id), Value{target, target, now}).first;
  Value& value = found->second;
  const auto shown = [&] {
    if (duration <= 0.0f) return value.to;
    const float t = static_cast<float>((now - value.start) / duration);
    return value.from + (value.to - value.from) * ease(easing, t);
  };
  // A new target starts from the value now shown, so shown() has to run while the old ends and
  // start time are still stored.
  if (value.to != target) value = {shown(), target, now};
  if (reduced_motion_ || duration <= 0.0f || now - value.start >= duration) {
    value.from = value.to;
    return value.to;
  }
  in_progress_ = true;
  return shown();
}

void Animations::forget(std::string_view id) {
  if (const auto f = flags_.find(id); f != flags_.end()) flags_.erase(f);
  if (const auto v = values_.find(id); v != values_.end()) values_.erase(v);
}

}  // namespace tolvane::ui
