#pragma once
// Where keyboard focus goes: the focusable controls of a frame in the order they were drawn, each
// with its place (region of the window, the dialog or popup that keeps focus inside it, the group
// that arrows move within) and the rules that pick the next one for Tab, Shift+Tab and the arrows.
// Pure.

#include <cstdint>
#include <optional>
#include <vector>

#include "ui/toolkit/geometry.h"

namespace tolvane::ui {

struct Focusable {
  std::uint64_t uid = 0;
  Rect rect;
  int region = 0;           // the window region's rank: header first, status bar last
  unsigned trap = 0;        // the dialog, drawer or popup holding it; 0 none
  unsigned group = 0;       // the arrow group it belongs to; 0 none
  unsigned window = 0;      // the window area it lies in
  std::uint32_t index = 0;  // drawn in this turn of the frame
  // The outermost row holding it that is laid out against the reading direction (from the end
  // edge towards the start), numbered within the frame; 0 none. Such a row draws its controls in
  // the opposite of reading order.
  std::uint32_t line = 0;
  float reading_start = 0.0f;  // its start edge, growing in reading direction
  bool text_field = false;
};

enum class FocusMove : std::uint8_t { Next, Previous, Left, Right, Up, Down };

// The focusables of `trap` (0: those held by no trap) in reading order: region by region, in the
// order they were drawn within each, except that those of one row laid out against the reading
// direction come in the order they lie on screen, start edge first.
std::vector<Focusable> focus_order(const std::vector<Focusable>& all, unsigned trap);

// Tab and Shift+Tab: the next or previous one of `trap`'s, after `current`, wrapping at the ends.
// From nothing (or from a control not among them) Next takes the first and Previous the last.
std::optional<std::uint64_t> tab_focus(const std::vector<Focusable>& all, unsigned trap, std::uint64_t current,
                                       bool backwards);

// An arrow from `current` within its group: the nearest one whose centre lies in the arrow's
// direction on screen, nearer on the arrow's axis winning over nearer across it. None when
// `current` has no group or nothing lies that way.
std::optional<std::uint64_t> arrow_focus(const std::vector<Focusable>& all, std::uint64_t current, FocusMove move);

// The trap that holds keyboard focus: the last one drawn that holds a focusable; 0 none.
unsigned active_trap(const std::vector<Focusable>& all, const std::vector<unsigned>& traps);

const Focusable* find_focusable(const std::vector<Focusable>& all, std::uint64_t uid);

}  // namespace tolvane::ui
