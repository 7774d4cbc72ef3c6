/*
 * Keeps one deadline, the earliest asked for, on the clock the caller passes as `now`; a later
 * request never postpones it.
 */
#include "ui/toolkit/repaint_scheduler.h"

#include <algorithm>

namespace tolvane::ui {

double repaint_delay_seconds(RepaintDelay delay) {
  switch (delay) {
    case RepaintDelay::Now:
      return 0.0;
    case RepaintDelay::Frame:
      return 0.016;
    case RepaintDelay::Short:
      return 0.05;
    case RepaintDelay::Medium:
      return 0.25;
    case RepaintDelay::Idle:
      break;
  }
  return 60.0;
}

void RepaintScheduler::request_after(double now, double seconds) {
  const double at = now + std::max(0.0, seconds);
  if (!deadline_ || at < *deadline_) deadline_ = at;
}

double RepaintScheduler::wait_seconds(double now, double idle) const {
  if (!deadline_) return idle;
  return std::max(0.0, *deadline_ - now);
}

void RepaintScheduler::begin_frame(double now) {
  // A deadline still ahead survives an early frame: one due at 1.25 stays when a frame begins at
  // 1.0.
  if (deadline_ && *deadline_ <= now) deadline_.reset();
}

}  // namespace tolvane::ui
