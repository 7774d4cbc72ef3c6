#include "wake.h"

namespace tolvane::launcher {

std::pair<WakeSender, WakeReceiver> make_wake_channel() { return native::make_channel<WakeUp>(1); }

void set_shared_context(ContextSlot& slot, std::shared_ptr<RepaintTarget> context) {
  std::shared_ptr<RepaintTarget> previous;
  {
    std::lock_guard lock(slot.mutex);
    previous = std::exchange(slot.window_context, std::move(context));
  }
  // The old reference goes outside the lock: its destructor may take locks of its own.
}

void wake_ui(ContextSlot& slot) {
  {
    std::lock_guard lock(slot.mutex);
    if (slot.window_context) slot.window_context->request_repaint();
  }
  // A full channel already holds the one wake-up that counts.
  (void)slot.wake_sender.send(WakeUp{});
}

void RunContext::request_repaint(std::chrono::milliseconds delay) {
  const Clock::time_point now = Clock::now();
  // A delay past what the clock can hold means "no hurry": the latest time it can hold.
  const Clock::time_point deadline =
      delay > std::chrono::duration_cast<std::chrono::milliseconds>(Clock::time_point::max() - now)
          ? Clock::time_point::max()
          : now + delay;
  std::lock_guard lock(mutex_);
  if (!earliest_ || deadline < *earliest_) earliest_ = deadline;
}

std::optional<RunContext::Clock::time_point> RunContext::take_repaint() {
  std::lock_guard lock(mutex_);
  return std::exchange(earliest_, std::nullopt);
}

}  // namespace tolvane::launcher
