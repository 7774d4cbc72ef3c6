#include "window_input.h"

#include <algorithm>
#include <cmath>

namespace tolvane::launcher {

InputBatch WindowInputQueue::take_frame(std::optional<ui::Vec2> pointer) {
  InputBatch batch;
  if (!queue_.empty()) {
    if (const auto* press = std::get_if<ButtonEvent>(&queue_.front()); press != nullptr && press->down && press->at) {
      const bool moved = !last_pointer_ || std::abs(press->at->x - last_pointer_->x) > 0.5f ||
                         std::abs(press->at->y - last_pointer_->y) > 0.5f;
      if (moved) {
        batch.pointer = press->at;
        last_pointer_ = press->at;
        return batch;
      }
    }
  }
  std::vector<int> buttons_moved;
  std::vector<int> keys_moved;
  bool typed = false;
  const auto seen = [](const std::vector<int>& moved, int id) {
    return std::find(moved.begin(), moved.end(), id) != moved.end();
  };
  while (!queue_.empty()) {
    const WindowInputEvent& next = queue_.front();
    if (const auto* button = std::get_if<ButtonEvent>(&next)) {
      if (typed || seen(buttons_moved, button->button)) break;
      buttons_moved.push_back(button->button);
      if (button->button >= 0 && button->button < kButtons)
        buttons_[static_cast<std::size_t>(button->button)] = button->down;
      if (button->at) batch.pointer = button->at;
    } else if (const auto* key = std::get_if<KeyEvent>(&next)) {
      if (key->transition) {
        if (seen(keys_moved, key->key)) break;
        keys_moved.push_back(key->key);
      }
    } else if (std::holds_alternative<CharEvent>(next)) {
      if (!buttons_moved.empty()) break;
      typed = true;
    }
    batch.events.push_back(next);
    queue_.pop_front();
  }
  last_pointer_ = batch.pointer ? batch.pointer : pointer;
  return batch;
}

}  // namespace tolvane::launcher
