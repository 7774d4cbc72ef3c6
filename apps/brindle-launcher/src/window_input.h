#pragma once
// The window's button, key and character events, queued as they arrive, in that one order, and
// handed to the toolkit one transition per button or key and frame. Dear ImGui 1.86 reads a button's or key's state
// once a frame: a press and its release inside one frame (a quick click, a touchpad tap, a slow frame) would otherwise
// be seen as nothing, or as a press that never ends. Pure.

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <variant>
#include <vector>

#include "ui/toolkit/geometry.h"

namespace tolvane::launcher {

// A pointer button went down or up; `at` is the pointer's position then, in window coordinates.
struct ButtonEvent {
  int button = 0;
  bool down = false;
  std::optional<ui::Vec2> at;
  friend bool operator==(const ButtonEvent&, const ButtonEvent&) = default;
};

// A key went down, up or repeated, as the window system reports it.
struct KeyEvent {
  int key = 0;
  int scancode = 0;
  int action = 0;  // the window system's press, release or repeat value
  int mods = 0;
  bool transition = true;  // a press or a release; a repeat changes nothing
  friend bool operator==(const KeyEvent&, const KeyEvent&) = default;
};

// A character typed, as the window system reports it (a Unicode code point).
struct CharEvent {
  unsigned code_point = 0;
  friend bool operator==(const CharEvent&, const CharEvent&) = default;
};

using WindowInputEvent = std::variant<ButtonEvent, KeyEvent, CharEvent>;

// One frame's share of the queue, oldest first.
struct InputBatch {
  std::vector<WindowInputEvent> events;
  // Where the pointer was at the batch's last button event; none when it has none.
  std::optional<ui::Vec2> pointer;
};

// GLFW's key codes and modifier bits, which the window system's key events carry.
constexpr int kKeySpace = 32;
constexpr int kKeyGraveAccent = 96;  // the last of the printable keys from Space on
constexpr int kKeyWorld1 = 161;
constexpr int kKeyWorld2 = 162;
constexpr int kKeyLeftShift = 340;
constexpr int kKeyRightShift = 344;
constexpr int kKeyLastModifier = 347;  // left and right Shift, Control, Alt and Super
constexpr int kModShift = 0x1;
constexpr int kModControl = 0x2;
constexpr int kModAlt = 0x4;
constexpr int kModSuper = 0x8;

class WindowInputQueue {
 public:
  static constexpr int kButtons = 5;

  void push(WindowInputEvent event) { queue_.push_back(std::move(event)); }

  // Takes the events for the coming frame: from the oldest on, up to (not including) the first
  // one that would be a second transition of a button or key already in the batch, or a button
  // event after typed characters, or characters after a button event: text typed before a click
  // goes to the field that had the keyboard then, and text typed after it to the one clicked. A press made
  // elsewhere than where the toolkit last saw the pointer waits one frame, which takes the pointer
  // there: the toolkit decides what is under the pointer from the frame before. `pointer` is
  // where the pointer is now, for a frame without button events.
  //
  // The toolkit reads a key's press with the modifiers as they are at the end of the frame's input,
  // so a modifier's transition after a key went down waits for the next frame (a chord's modifier
  // let go a moment after its key, as xdotool and quick fingers do, still holds for it), and
  // characters after a key such as Tab or Return wait for the frame after that key acted. While a
  // text field has the keyboard (`typing`), a burst of typing goes in one frame: the presses and
  // releases of printable keys without Control, Alt or Super, and of Shift, may come more than
  // once in a batch, since their characters, not their transitions, are what the field reads.
  InputBatch take_frame(std::optional<ui::Vec2> pointer, bool typing = false);

  // Events wait for a later frame.
  bool pending() const { return !queue_.empty(); }

  // The buttons' state after the batches taken so far.
  const std::array<bool, kButtons>& buttons_down() const { return buttons_; }

 private:
  std::deque<WindowInputEvent> queue_;
  std::array<bool, kButtons> buttons_{};
  std::optional<ui::Vec2> last_pointer_;  // where the last frame had the pointer
};

}  // namespace tolvane::launcher
