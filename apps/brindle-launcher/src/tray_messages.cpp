/*
 * Passes messages through a mutex-guarded queue that the receiver owns and senders reference
 * weakly.
 */
#include "tray_messages.h"

#include <utility>

namespace tolvane::launcher {

bool TrayMessageSender::send(TrayMessage message) const {
  // Declared before the lock guard, so the mutex outlives it even if the receiver goes meanwhile.
  const std::shared_ptr<detail::TrayQueue> queue = queue_.lock();
  if (queue == nullptr) return false;
  std::lock_guard lock(queue->mutex);
  queue->messages.push_back(std::move(message));
  return true;
}

std::vector<TrayMessage> TrayMessageReceiver::take_all() {
  if (queue_ == nullptr) return {};  // moved from
  std::lock_guard lock(queue_->mutex);
  return std::exchange(queue_->messages, {});
}

}  // namespace tolvane::launcher
