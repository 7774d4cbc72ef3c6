// The window's input queue: one transition of each button and key a frame, a press made
// elsewhere first taking the pointer there, key repeats beside the transitions, typed characters
// in their place among the clicks, chords read with their modifiers and bursts of typing in one
// frame.

#include "window_input.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace tolvane::launcher {
namespace {

constexpr int kPress = 1;
constexpr int kRelease = 0;
constexpr int kRepeat = 2;
constexpr int kCtrl = 341;
constexpr int kR = 82;
constexpr int kF = 70;
constexpr int kA = 65;
constexpr int kTab = 258;
constexpr int kBackspace = 259;
constexpr int kShift = 340;

ButtonEvent button(bool down, ui::Vec2 at = {10, 10}) { return {0, down, at}; }
KeyEvent key(int code, int action, int mods = 0) { return {code, 0, action, mods, action != kRepeat}; }
CharEvent typed(char c) { return {static_cast<unsigned>(c)}; }

// Every batch the queue hands out until it is empty, the pointer standing at (10, 10).
std::vector<InputBatch> frames(WindowInputQueue& queue) {
  std::vector<InputBatch> out;
  for (int guard = 0; guard < 16 && queue.pending(); ++guard) out.push_back(queue.take_frame(ui::Vec2{10, 10}));
  return out;
}

TEST(WindowInputQueue, APressAndItsReleaseInOneWaitTakeAFrameEach) {
  WindowInputQueue queue;
  queue.take_frame(ui::Vec2{10, 10});
  queue.push(button(true));
  queue.push(button(false));
  ASSERT_TRUE(queue.pending());
  InputBatch first = queue.take_frame(ui::Vec2{10, 10});
  EXPECT_EQ(first.events, (std::vector<WindowInputEvent>{button(true)}));
  EXPECT_TRUE(queue.buttons_down()[0]);
  EXPECT_TRUE(queue.pending()) << "the release waits for the next frame";
  InputBatch second = queue.take_frame(ui::Vec2{10, 10});
  EXPECT_EQ(second.events, (std::vector<WindowInputEvent>{button(false)}));
  EXPECT_FALSE(queue.buttons_down()[0]);
  EXPECT_FALSE(queue.pending());

  // A double click: four frames, the button down in the first and the third.
  queue.push(button(true));
  queue.push(button(false));
  queue.push(button(true));
  queue.push(button(false));
  std::vector<bool> down;
  while (queue.pending()) {
    queue.take_frame(ui::Vec2{10, 10});
    down.push_back(queue.buttons_down()[0]);
  }
  EXPECT_EQ(down, (std::vector<bool>{true, false, true, false}));
}

TEST(WindowInputQueue, AClickMadeElsewhereFirstMovesThePointerThere) {
  WindowInputQueue queue;
  queue.take_frame(ui::Vec2{10, 10});
  queue.push(button(true, {300, 40}));
  queue.push(button(false, {300, 40}));
  const InputBatch move = queue.take_frame(ui::Vec2{300, 40});
  EXPECT_TRUE(move.events.empty());
  EXPECT_EQ(move.pointer, (ui::Vec2{300, 40}));
  EXPECT_FALSE(queue.buttons_down()[0]);
  const InputBatch press = queue.take_frame(ui::Vec2{300, 40});
  ASSERT_EQ(press.events.size(), 1u);
  EXPECT_EQ(press.pointer, (ui::Vec2{300, 40})) << "where the press was made, wherever the pointer is now";
  EXPECT_TRUE(queue.buttons_down()[0]);
  EXPECT_EQ(queue.take_frame(ui::Vec2{500, 500}).events.size(), 1u);
  EXPECT_FALSE(queue.pending());
}

TEST(WindowInputQueue, KeysTakeOneTransitionAFrameAndRepeatsRideAlong) {
  struct Case {
    const char* what;
    std::vector<WindowInputEvent> pushed;
    std::vector<std::size_t> batch_sizes;
  };
  const std::vector<Case> cases = {
      {"Ctrl+R typed at once", {key(kCtrl, kPress), key(kR, kPress), key(kR, kRelease), key(kCtrl, kRelease)}, {2, 2}},
      {"a held key's repeats", {key(kR, kPress), key(kR, kRepeat), key(kR, kRepeat), key(kR, kRelease)}, {3, 1}},
      {"a key tapped twice", {key(kR, kPress), key(kR, kRelease), key(kR, kPress), key(kR, kRelease)}, {1, 1, 1, 1}},
      {"a key and a click", {key(kR, kPress), button(true), key(kR, kRelease), button(false)}, {2, 2}},
      // Text typed before a click reaches the field that had the keyboard, text after it the one
      // clicked: characters and button events never share a frame out of order.
      {"typing, a click, typing",
       {typed('a'), typed('b'), button(true), button(false), typed('c'), typed('d')},
       {2, 1, 1, 2}},
      {"a key with its character", {key(kR, kPress), typed('r'), key(kR, kRelease)}, {2, 1}},
  };
  for (const Case& c : cases) {
    WindowInputQueue queue;
    queue.take_frame(ui::Vec2{10, 10});
    for (const WindowInputEvent& event : c.pushed) queue.push(event);
    std::vector<std::size_t> sizes;
    std::vector<WindowInputEvent> order;
    for (const InputBatch& batch : frames(queue)) {
      sizes.push_back(batch.events.size());
      order.insert(order.end(), batch.events.begin(), batch.events.end());
    }
    EXPECT_EQ(sizes, c.batch_sizes) << c.what;
    EXPECT_EQ(order, c.pushed) << c.what << ": nothing lost or reordered";
  }
}

// What the toolkit reads from the batches, frame by frame, as Dear ImGui 1.86 does: each key's
// state at the end of the frame's input, a press being a key down now that was up a frame before,
// read with the modifiers as they are then; and the characters of the frame, in order.
struct Seen {
  std::vector<std::string> presses;  // "ctrl+70", "shift+258", "65", one for each press read
  std::vector<std::string> text;     // the characters of each frame that had any
  std::size_t frames = 0;
  std::size_t text_frame = 0;    // the first frame with characters, counting from 1
  std::size_t button_frame = 0;  // the first frame in which the button went down, counting from 1
};

Seen read_as_toolkit(const std::vector<std::vector<WindowInputEvent>>& arrivals, bool typing) {
  WindowInputQueue queue;
  queue.take_frame(ui::Vec2{10, 10});
  std::array<bool, 512> down{};
  Seen seen;
  std::size_t arrived = 0;
  while (arrived < arrivals.size() || queue.pending()) {
    if (arrived < arrivals.size()) {
      for (const WindowInputEvent& event : arrivals[arrived]) queue.push(event);
      ++arrived;
    }
    const std::array<bool, 512> before = down;
    const InputBatch batch = queue.take_frame(ui::Vec2{10, 10}, typing);
    ++seen.frames;
    std::string text;
    for (const WindowInputEvent& event : batch.events) {
      if (const auto* k = std::get_if<KeyEvent>(&event); k != nullptr && k->transition && k->key >= 0) {
        down[static_cast<std::size_t>(k->key)] = k->action == kPress;
      } else if (const auto* c = std::get_if<CharEvent>(&event)) {
        text += static_cast<char>(c->code_point);
      }
    }
    if (queue.buttons_down()[0] && seen.button_frame == 0) seen.button_frame = seen.frames;
    for (std::size_t k = 0; k < down.size(); ++k) {
      if (!down[k] || before[k] || (k >= 340 && k <= 347)) continue;
      const bool ctrl = down[kCtrl] || down[345];
      const bool shift = down[kShift] || down[344];
      seen.presses.push_back(std::string(ctrl ? "ctrl+" : "") + (shift ? "shift+" : "") + std::to_string(k));
    }
    if (!text.empty()) {
      seen.text.push_back(text);
      if (seen.text_frame == 0) seen.text_frame = seen.frames;
    }
  }
  return seen;
}

// A printable key typed: its press, its character and its release.
std::vector<WindowInputEvent> typed_key(char c) {
  const int code = c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
  return {key(code, kPress), typed(c), key(code, kRelease)};
}

TEST(WindowInputQueue, ChordsActOnceWithTheirModifiersAndBurstsOfTypingTakeOneFrame) {
  using Events = std::vector<WindowInputEvent>;
  const Events ctrl_f_as_xdotool = {key(kCtrl, kPress), key(kF, kPress, 2), key(kCtrl, kRelease, 2), key(kF, kRelease)};
  const Events ctrl_f_nested = {key(kCtrl, kPress), key(kF, kPress, 2), key(kF, kRelease, 2), key(kCtrl, kRelease, 2)};
  const Events shift_tab = {key(kShift, kPress), key(kTab, kPress, 1), key(kShift, kRelease, 1), key(kTab, kRelease)};
  Events sixty;
  std::string sixty_text;
  for (int i = 0; i < 60; ++i) {
    const char c = i % 10 == 9 ? ' ' : static_cast<char>('a' + (i * 7) % 26);
    sixty_text += c;
    for (const WindowInputEvent& e : typed_key(c)) sixty.push_back(e);
  }
  // "Ab", its capital with Shift held.
  const Events capital = {key(kShift, kPress), key(kA, kPress, 1), typed('A'), key(kShift, kRelease, 1),
                          key(kA, kRelease),   key('B', kPress),   typed('b'), key('B', kRelease)};
  Events then_click;
  for (char c : std::string("hello")) {
    for (const WindowInputEvent& e : typed_key(c)) then_click.push_back(e);
  }
  then_click.push_back(button(true, {300, 40}));
  then_click.push_back(button(false, {300, 40}));
  for (const WindowInputEvent& e : typed_key('x')) then_click.push_back(e);

  struct Case {
    const char* what;
    std::vector<Events> arrivals;  // what each frame finds newly arrived
    bool typing;
    std::vector<std::string> presses;
    std::vector<std::string> text;  // the characters of each frame that had any
  };
  const std::vector<Case> cases = {
      {"Ctrl+F in one batch, let go as xdotool does", {ctrl_f_as_xdotool}, false, {"ctrl+70"}, {}},
      {"Ctrl+F in one batch, let go in reverse", {ctrl_f_nested}, false, {"ctrl+70"}, {}},
      {"Ctrl+F over frames",
       {{ctrl_f_as_xdotool[0]}, {ctrl_f_as_xdotool[1], ctrl_f_as_xdotool[2]}, {ctrl_f_as_xdotool[3]}},
       false,
       {"ctrl+70"},
       {}},
      {"Ctrl+F, its modifier down a frame ahead",
       {{ctrl_f_as_xdotool[0]}, {ctrl_f_as_xdotool[1], ctrl_f_as_xdotool[2], ctrl_f_as_xdotool[3]}},
       false,
       {"ctrl+70"},
       {}},
      {"Shift+Tab in one batch", {shift_tab}, false, {"shift+258"}, {}},
      {"Shift+Tab in a text field", {shift_tab}, true, {"shift+258"}, {}},
      {"Ctrl+A and Backspace in a text field",
       {{key(kCtrl, kPress), key(kA, kPress, 2), key(kCtrl, kRelease, 2), key(kA, kRelease), key(kBackspace, kPress),
         key(kBackspace, kRelease)}},
       true,
       {"ctrl+65", "259"},
       {}},
      {"sixty characters in one batch into a text field", {sixty}, true, {}, {sixty_text}},
      {"a capital and a small letter into a text field", {capital}, true, {}, {"Ab"}},
      {"Tab after typing: the characters go first, those after it wait for it",
       {{typed_key('a')[0], typed_key('a')[1], typed_key('a')[2], key(kTab, kPress), key(kTab, kRelease),
         typed_key('b')[0], typed_key('b')[1], typed_key('b')[2]}},
       true,
       {"258"},
       {"a", "b"}},
      {"characters, then a click into another field, then a character", {then_click}, true, {}, {"hello", "x"}},
      // Characters sent as such (Windows' VK_PACKET) come with keys of no code.
      {"characters with keys of no code",
       {{key(-1, kPress), typed('o'), key(-1, kRelease), key(-1, kPress), typed('k'), key(-1, kRelease)}},
       false,
       {},
       {"ok"}},
  };
  for (const Case& c : cases) {
    const Seen seen = read_as_toolkit(c.arrivals, c.typing);
    std::vector<std::string> commands;
    for (const std::string& p : seen.presses) {
      // Letters and Space pressed in a field are read as their characters.
      const bool letter = p.size() <= 2 && (p == "32" || (std::stoi(p) >= kA && std::stoi(p) <= 'Z'));
      if (!(c.typing && letter)) commands.push_back(p);
    }
    EXPECT_EQ(commands, c.presses) << c.what;
    EXPECT_EQ(seen.text, c.text) << c.what;
  }
  // The click's characters: those before it in a frame before its press, the one after in a later one.
  const Seen click = read_as_toolkit({then_click}, true);
  ASSERT_NE(click.button_frame, 0u);
  EXPECT_LT(click.text_frame, click.button_frame);
  // Outside a text field each key still takes its own frames: Space is a click on a button.
  const Seen spaces = read_as_toolkit({{key(kKeySpace, kPress), typed(' '), key(kKeySpace, kRelease),
                                        key(kKeySpace, kPress), typed(' '), key(kKeySpace, kRelease)}},
                                      false);
  EXPECT_EQ(spaces.presses, (std::vector<std::string>{"32", "32"}));
}

}  // namespace
}  // namespace tolvane::launcher
