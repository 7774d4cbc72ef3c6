#pragma once
// Where keyboard focus goes: the focusable controls of a frame in the order they were drawn, each
// with its place (region of the window, the dialog or popup that keeps focus inside it, the group
// that arrows move within) and the rules that pick the next one for Tab, Shift+Tab and the arrows.
// Pure.

#include <cstdint>
#include <optional>
#include <utility>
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
  // The innermost container holding it (a card, a list row, a pane), the same from frame to
  // frame; 0 none.
  unsigned scope = 0;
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

// A title on a menu bar, which opens its menu.
struct MenuTitle {
  std::uint64_t uid = 0;
  Rect rect;
  unsigned window = 0;  // the window area of its menu bar
};

// A popup menu among a frame's traps.
struct MenuTrap {
  unsigned trap = 0;
  bool rtl = false;      // its entries read right to left: Left goes into a submenu
  bool submenu = false;  // opened from an entry of another menu
};

// A control that opens a context menu (a card's "..." button).
struct ContextOpener {
  std::uint64_t uid = 0;
  Rect rect;
  unsigned scope = 0;  // the container it opens the menu of (Focusable::scope); 0 none
};

// What one frame drew that focus moves among, in the order drawn.
struct FocusFrame {
  std::vector<Focusable> focusables;
  std::vector<unsigned> traps;
  std::vector<unsigned> modals;                                 // the modal panels among the traps
  std::vector<MenuTrap> menus;                                  // the popups among the traps
  std::vector<std::pair<std::uint64_t, bool>> submenu_openers;  // with their menu's direction
  std::vector<MenuTitle> menu_titles;
  std::vector<ContextOpener> context_openers;
};

// Where focus goes when `gone`, the focused control of an earlier frame, is not among `frame`'s:
// to the control that took its place (in the same container and trap, lying mostly where it lay:
// Install giving way to Pause), else to the nearest one in its container (the container's own
// surface among them), else to the nearest one of its arrow group, else, for a control held by no
// container, to the nearest one of its window area. None when its whole container went (scrolled
// out of sight and not drawn, or filtered away), and none in a popup menu, whose entries come and
// go with the app's state: an entry in another's place is another command, which a key meant for
// the one that went must not run. Focus then stays where it was.
std::optional<std::uint64_t> replacement_focus(const Focusable& gone, const FocusFrame& frame);

// While a modal panel is open only what lies in it (or in a popup or dialog opened above it) can
// be activated by keys or by a request: false for `uid` when it lies beneath the last modal of
// `frame`, or was not drawn at all then.
bool activation_allowed(const FocusFrame& frame, std::uint64_t uid);

// The traps open from frame to frame, each with the control that held focus when it opened.
class FocusTraps {
 public:
  // Forgets the traps that `drawn` no longer holds, the last opened first, and gives the control
  // each returns focus to, in that order: what opened it, unless `clicked` (a click this frame put
  // focus where it wanted). A trap that closes while one opened from inside it stays open (a
  // dialog chosen from a menu) gives nothing back now: what opened it becomes the opener of the
  // one that stays, which gives focus back to it in turn.
  std::vector<std::uint64_t> close_undrawn(const std::vector<unsigned>& drawn, bool clicked);
  // Remembers the traps of `drawn` seen for the first time, opened from `focus`, a control held by
  // the trap `focus_trap` (0 none).
  void open_drawn(const std::vector<unsigned>& drawn, std::uint64_t focus, unsigned focus_trap = 0);
  // The first frame that `trap` holds focus: the control focus goes to, its first in reading order,
  // unless `focus` lies in it already. Once per trap.
  std::optional<std::uint64_t> enter(const std::vector<Focusable>& all, unsigned trap, std::uint64_t focus);
  // Forgets the traps of `menus` (all closed at once); what opened them gets no focus back.
  void forget_menus(const std::vector<MenuTrap>& menus);
  // What opened `trap`; none when it is not open.
  std::optional<std::uint64_t> opener(unsigned trap) const;

 private:
  struct Open {
    unsigned trap = 0;
    std::uint64_t opener = 0;  // focused when it opened; focused again when it closes
    unsigned opener_trap = 0;  // the trap holding the opener; 0 none
    bool entered = false;      // focus went into it
  };
  std::vector<Open> open_;
};

// Alt pressed and released with no other key or a pointer press in between: the menu bar's key.
class AltAlone {
 public:
  // One frame's keys; true when Alt came up this frame after being pressed alone.
  bool update(bool alt_pressed, bool other_key_pressed, bool alt_released);
  // A pointer press: the Alt held down is no longer alone.
  void cancel() { alone_ = false; }

 private:
  bool alone_ = false;
};

// The focus keys of a frame that no view answered.
struct FocusKeys {
  bool menu_bar = false;      // F10, or Alt alone
  bool tab = false;           // Tab, with or without Shift
  bool backwards = false;     // ... with Shift
  bool context_menu = false;  // the Menu key or Shift+F10
  std::optional<FocusMove> arrow;
};

// What the focus keys do, applied in this order.
struct FocusKeyAction {
  bool close_menus = false;               // every popup closes, and the menus' traps are forgotten
  bool close_submenu = false;             // the innermost popup closes
  std::optional<std::uint64_t> focus;     // focus moves there, as keys move it
  std::optional<std::uint64_t> activate;  // clicked in the next frame, as by Return on it
  bool show_focus = false;                // the focus mark shows
  friend bool operator==(const FocusKeyAction&, const FocusKeyAction&) = default;
};

// Where the keys move focus from `focus` in `frame`, whose active trap is `trap`: F10 and Alt
// alone go to the first menu title; Tab and Shift+Tab through the trap's controls; the Menu key to
// the context menu opener of the focused control (the opener itself, one lying within it, or the
// one of the card or row holding it); arrows (unless a text field holds focus) within
// the focused control's group, except that in a menu Up and Down go through its entries, towards
// the reading direction opens a submenu, against it closes one, and otherwise goes to the
// neighbouring menu bar's title and opens it; on a menu title with no popup open, Down opens its
// menu and the sideways arrows go to the neighbouring titles.
FocusKeyAction focus_key_action(const FocusFrame& frame, const FocusTraps& traps, unsigned trap, std::uint64_t focus,
                                bool popup_open, const FocusKeys& keys);

}  // namespace tolvane::ui
