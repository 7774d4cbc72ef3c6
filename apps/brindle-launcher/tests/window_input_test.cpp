// The window's input queue: one transition of each button and key a frame, a press made
// elsewhere first taking the pointer there, key repeats beside the transitions, typed characters
// in their place among the clicks.

#include "window_input.h"

#include <gtest/gtest.h>

#include <vector>

namespace tolvane::launcher {
namespace {

constexpr int kPress = 1;
constexpr int kRelease = 0;
constexpr int kRepeat = 2;
constexpr int kCtrl = 341;
constexpr int kR = 82;

ButtonEvent button(bool down, ui::Vec2 at = {10, 10}) { return {0, down, at}; }
KeyEvent key(int code, int action) { return {code, 0, action, 0, action != kRepeat}; }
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

}  // namespace
}  // namespace tolvane::launcher
