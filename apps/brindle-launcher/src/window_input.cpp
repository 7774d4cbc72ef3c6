#include "window_input.h"

#include <algorithm>
#include <cmath>

namespace tolvane::launcher {

InputBatch WindowInputQueue::take_frame(std::optional<ui::Vec2> pointer, bool typing) {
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
  bool key_went_down = false;  // a key other than a modifier or a key of typing went down
  bool acted = false;          // a key that is no character's went down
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
      // A key the window system has no code for (a character sent as such, as Windows' on-screen
      // keyboards and input methods do) changes no key state the toolkit reads.
      if (key->transition && key->key >= 0) {
        const bool modifier = key->key >= kKeyLeftShift && key->key <= kKeyLastModifier;
        const bool shift = key->key == kKeyLeftShift || key->key == kKeyRightShift;
        const bool printable =
            (key->key >= kKeySpace && key->key <= kKeyGraveAccent) || key->key == kKeyWorld1 || key->key == kKeyWorld2;
        const bool plain = (key->mods & (kModControl | kModAlt | kModSuper)) == 0;
        const bool of_typing = typing && (shift || (printable && plain));
        if (modifier && key_went_down) break;
        if (seen(keys_moved, key->key) && !of_typing) break;
        keys_moved.push_back(key->key);
        const bool down = key->action != 0;
        if (down && !modifier && !of_typing) key_went_down = true;
        if (down && !modifier && !printable) acted = true;
      }
    } else if (std::holds_alternative<CharEvent>(next)) {
      if (!buttons_moved.empty() || acted) break;
      typed = true;
    }
    batch.events.push_back(next);
    queue_.pop_front();
  }
  last_pointer_ = batch.pointer ? batch.pointer : pointer;
  return batch;
}

}  // namespace tolvane::launcher
