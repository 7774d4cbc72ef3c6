#include "native/runtime/backend_events.h"

namespace tolvane::native {

EventQueue::EventQueue(std::shared_ptr<const Repaint> repaint) : repaint_(std::move(repaint)) {}

void EventQueue::push(BackendEvent event) {
  {
    std::lock_guard lock(mutex_);
    events_.push_back(std::move(event));
  }
  // Outside the lock: the callback may take the window's or the tray loop's own locks.
  if (repaint_ && *repaint_) (*repaint_)();
}

std::vector<BackendEvent> EventQueue::take() {
  std::vector<BackendEvent> taken;
  std::lock_guard lock(mutex_);
  taken.swap(events_);
  return taken;
}

void push_screenshot_event(EventQueue& queue, std::string app_id, std::string picture, Result<std::string> result) {
  queue.push(event::Screenshot{std::move(app_id), std::move(picture), std::move(result)});
}

}  // namespace tolvane::native
