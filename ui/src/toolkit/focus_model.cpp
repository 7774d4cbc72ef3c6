#include "ui/toolkit/focus_model.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace tolvane::ui {

// Keeps the controls of one trap and sorts them by region, then by index within it, so index 9 of
// region 0 comes before index 2 of region 1. Rows with a line number are then sorted again in
// place.
std::vector<Focusable> focus_order(const std::vector<Focusable>& all, unsigned trap) {
  std::vector<Focusable> order;
  for (const Focusable& f : all) {
    if (f.trap == trap) order.push_back(f);
  }
  std::stable_sort(order.begin(), order.end(), [](const Focusable& a, const Focusable& b) {
    return a.region != b.region ? a.region < b.region : a.index < b.index;
  });
  // A row drawn from the end edge: its controls (those of rows and columns inside it among them)
  // by their place on screen, then top to bottom, then as drawn.
  for (auto run = order.begin(); run != order.end();) {
    const auto end = std::find_if(run, order.end(), [&](const Focusable& f) { return f.line != run->line; });
    if (run->line != 0) {
      std::stable_sort(run, end, [](const Focusable& a, const Focusable& b) {
        if (a.reading_start != b.reading_start) return a.reading_start < b.reading_start;
        return a.rect.top < b.rect.top;
      });
    }
    run = end;
  }
  return order;
}

// Tab wraps around at both ends. When the current control is not in the trap, focus enters at the
// first control, or at the last when going backwards; a trap without controls gives none.
std::optional<std::uint64_t> tab_focus(const std::vector<Focusable>& all, unsigned trap, std::uint64_t current,
                                       bool backwards) {
  const std::vector<Focusable> order = focus_order(all, trap);
  if (order.empty()) return std::nullopt;
  const auto at = std::find_if(order.begin(), order.end(), [&](const Focusable& f) { return f.uid == current; });
  if (at == order.end()) return backwards ? order.back().uid : order.front().uid;
  const auto i = static_cast<std::size_t>(at - order.begin());
  const std::size_t n = order.size();
  // n is added before 1 is taken off because the index is unsigned: going back from 0 among 3
  // gives (0 + 3 - 1) % 3 = 2.
  return order[backwards ? (i + n - 1) % n : (i + 1) % n].uid;
}

// Looks only at controls that share the current one's group and trap; group 0 means that arrows do
// not move from here. Distances run between centres, split into a part along the arrow and a part
// across it.
std::optional<std::uint64_t> arrow_focus(const std::vector<Focusable>& all, std::uint64_t current, FocusMove move) {
  const Focusable* from = find_focusable(all, current);
  if (from == nullptr || from->group == 0) return std::nullopt;
  const Vec2 c = from->rect.centre();
  std::optional<std::uint64_t> best;
  float best_score = std::numeric_limits<float>::infinity();
  for (const Focusable& f : all) {
    if (f.uid == current || f.group != from->group || f.trap != from->trap) continue;
    const Vec2 d = f.rect.centre() - c;
    float along = 0.0f;
    float across = 0.0f;
    switch (move) {
      case FocusMove::Left:
        along = -d.x;
        across = d.y;
        break;
      case FocusMove::Right:
        along = d.x;
        across = d.y;
        break;
      case FocusMove::Up:
        along = -d.y;
        across = d.x;
        break;
      case FocusMove::Down:
        along = d.y;
        across = d.x;
        break;
      case FocusMove::Next:
      case FocusMove::Previous:
        return std::nullopt;
    }
    // Passes over controls that are behind, or level within half a unit.
    if (along <= 0.5f) continue;
    // A control in the same row (or column) comes before one that is nearer but off it.
    const float score = along + 4.0f * std::abs(across);
    // With the weight of 4, a control 100 ahead in the same row scores 100 and beats one 40 ahead
    // but 20 off it, which scores 120. On a tie the earlier control stays.
    if (score < best_score) {
      best_score = score;
      best = f.uid;
    }
  }
  return best;
}

// Searches from the last trap to the first and skips those without a control, so a trap with
// nothing to focus does not hold the focus. The result is 0 when none qualifies.
unsigned active_trap(const std::vector<Focusable>& all, const std::vector<unsigned>& traps) {
  for (auto t = traps.rbegin(); t != traps.rend(); ++t) {
    if (std::any_of(all.begin(), all.end(), [&](const Focusable& f) { return f.trap == *t; })) return *t;
  }
  return 0;
}

// A uid of 0 stands for no control. The pointer leads into `all`, so it lasts only until that
// vector changes or goes away.
const Focusable* find_focusable(const std::vector<Focusable>& all, std::uint64_t uid) {
  if (uid == 0) return nullptr;
  const auto found = std::find_if(all.begin(), all.end(), [&](const Focusable& f) { return f.uid == uid; });
  return found == all.end() ? nullptr : &*found;
}

namespace {

float overlap_area(const Rect& a, const Rect& b) {
  const float w = std::min(a.right, b.right) - std::max(a.left, b.left);
  const float h = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
  return w > 0.0f && h > 0.0f ? w * h : 0.0f;
}

// Each side is held at zero by itself; otherwise two negative sides would multiply into a positive
// area.
float area(const Rect& r) { return std::max(0.0f, r.width()) * std::max(0.0f, r.height()); }

// Of `all`'s controls in the trap of `gone` that `eligible` takes, the one whose centre lies
// nearest to the centre of `gone`.
template <typename Eligible>
std::optional<std::uint64_t> nearest(const Focusable& gone, const std::vector<Focusable>& all, Eligible eligible) {
  const Vec2 c = gone.rect.centre();
  std::optional<std::uint64_t> best;
  float best_distance = std::numeric_limits<float>::infinity();
  for (const Focusable& f : all) {
    if (f.uid == gone.uid || f.trap != gone.trap || !eligible(f)) continue;
    const Vec2 d = f.rect.centre() - c;
    // The square is enough for finding the smallest distance and saves the root.
    const float distance = d.x * d.x + d.y * d.y;
    if (distance < best_distance) {
      best_distance = distance;
      best = f.uid;
    }
  }
  return best;
}

}  // namespace

// Tries ever looser matches: a control in the same place, then the nearest in the same scope and
// window, then the nearest in the same group. Only a control without a scope falls back on the
// nearest in its window. One that was in a menu gets no replacement.
std::optional<std::uint64_t> replacement_focus(const Focusable& gone, const FocusFrame& frame) {
  if (std::any_of(frame.menus.begin(), frame.menus.end(), [&](const MenuTrap& m) { return m.trap == gone.trap; })) {
    return std::nullopt;
  }
  const std::vector<Focusable>& all = frame.focusables;
  // A control is in the place of the gone one when the two cover mostly the same ground; a card's
  // surface, which holds every button of the card, covers far more than a button's.
  constexpr float kSamePlace = 0.3f;
  const auto same_container = [&](const Focusable& f) { return f.scope == gone.scope && f.window == gone.window; };
  std::optional<std::uint64_t> in_place;
  float best_share = kSamePlace;
  for (const Focusable& f : all) {
    if (f.uid == gone.uid || f.trap != gone.trap || !same_container(f)) continue;
    const float shared = overlap_area(f.rect, gone.rect);
    const float joined = area(f.rect) + area(gone.rect) - shared;
    if (joined <= 0.0f) continue;
    // Shared area over joined area: a 100 by 20 button replaced by one of 80 by 20 at the same
    // corner gives 1600 / 2000 = 0.8, while a 300 by 200 card around it gives only 2000 / 60000,
    // about 0.03.
    const float share = shared / joined;
    if (share >= best_share) {
      best_share = share;
      in_place = f.uid;
    }
  }
  if (in_place) return in_place;
  if (gone.scope != 0) {
    if (const auto near = nearest(gone, all, same_container)) return near;
  }
  if (gone.group != 0) {
    if (const auto near = nearest(gone, all, [&](const Focusable& f) { return f.group == gone.group; })) return near;
  }
  if (gone.scope == 0) return nearest(gone, all, [&](const Focusable& f) { return f.window == gone.window; });
  return std::nullopt;
}

// Without a modal everything may be activated. Otherwise the control's trap must be the last modal
// or come after it in `traps`: with traps 4, 7, 9 and modal 7, controls in 7 and 9 pass, but those
// in 4 or outside any trap do not.
bool activation_allowed(const FocusFrame& frame, std::uint64_t uid) {
  if (frame.modals.empty()) return true;
  const unsigned modal = frame.modals.back();
  const auto modal_at = std::find(frame.traps.begin(), frame.traps.end(), modal);
  const Focusable* f = find_focusable(frame.focusables, uid);
  if (f == nullptr || f->trap == 0) return false;
  const auto at = std::find(frame.traps.begin(), frame.traps.end(), f->trap);
  // Popups and dialogs opened above the modal are drawn after it.
  return at != frame.traps.end() && at >= modal_at;
}

// Drops the traps that are no longer drawn and returns the controls that opened them, as
// candidates for getting focus back. A click suppresses the candidates, but the traps are dropped
// all the same.
std::vector<std::uint64_t> FocusTraps::close_undrawn(const std::vector<unsigned>& drawn, bool clicked) {
  std::vector<std::uint64_t> back;
  const auto is_drawn = [&](unsigned trap) { return std::find(drawn.begin(), drawn.end(), trap) != drawn.end(); };
  // Runs from the newest trap to the oldest, so erasing does not shift the entries still to be
  // visited, and the openers come out innermost first.
  for (std::size_t i = open_.size(); i-- > 0;) {
    if (is_drawn(open_[i].trap)) continue;
    const Open closed = open_[i];
    open_.erase(open_.begin() + static_cast<std::ptrdiff_t>(i));
    // A trap opened from this one that stays open now answers to what opened this one.
    bool handed_on = false;
    for (Open& later : open_) {
      if (later.opener_trap != closed.trap || !is_drawn(later.trap)) continue;
      // If button 5 opened trap A and A opened B, then closing A alone makes 5 the opener of B.
      // Focus returns to 5 only when B closes too.
      later.opener = closed.opener;
      later.opener_trap = closed.opener_trap;
      handed_on = true;
    }
    if (!handed_on && !clicked && closed.opener != 0) back.push_back(closed.opener);
  }
  return back;
}

// Only traps not yet known are added, so an opener is fixed on first sight. This must see the
// focus as it was before enter moves it, or a trap would record one of its own controls as its
// opener.
void FocusTraps::open_drawn(const std::vector<unsigned>& drawn, std::uint64_t focus, unsigned focus_trap) {
  for (const unsigned trap : drawn) {
    const bool known = std::any_of(open_.begin(), open_.end(), [&](const Open& t) { return t.trap == trap; });
    if (!known) open_.push_back({trap, focus, focus_trap, false});
  }
}

// Gives the first control of a newly opened trap, once per opening. The trap counts as entered
// even if focus was already inside or it has no controls yet, so later calls do not pull focus
// back.
std::optional<std::uint64_t> FocusTraps::enter(const std::vector<Focusable>& all, unsigned trap, std::uint64_t focus) {
  if (trap == 0) return std::nullopt;
  std::optional<std::uint64_t> first;
  for (Open& open : open_) {
    if (open.trap != trap || open.entered) continue;
    open.entered = true;
    const Focusable* focused = find_focusable(all, focus);
    if (focused == nullptr || focused->trap != trap) {
      const std::vector<Focusable> order = focus_order(all, trap);
      if (!order.empty()) first = order.front().uid;
    }
  }
  return first;
}

// Removes menus without reporting their openers, so close_undrawn will not send focus back to
// them.
void FocusTraps::forget_menus(const std::vector<MenuTrap>& menus) {
  std::erase_if(open_, [&](const Open& t) {
    return std::any_of(menus.begin(), menus.end(), [&](const MenuTrap& m) { return m.trap == t.trap; });
  });
}

// None means that the trap is not open; an opener of 0 means that nothing had focus when it
// opened.
std::optional<std::uint64_t> FocusTraps::opener(unsigned trap) const {
  const auto found = std::find_if(open_.begin(), open_.end(), [&](const Open& t) { return t.trap == trap; });
  if (found == open_.end()) return std::nullopt;
  return found->opener;
}

// True when Alt is released with no other key pressed since it went down. The other key is looked
// at after Alt, so both arriving in one update cancel it, and the release clears the flag so that
// it counts once.
bool AltAlone::update(bool alt_pressed, bool other_key_pressed, bool alt_released) {
  if (alt_pressed) alone_ = true;
  if (other_key_pressed) alone_ = false;
  return alt_released && std::exchange(alone_, false);
}

namespace {

// The neighbouring title on the menu bar of `from`, towards `move`; none when `from` is no title.
std::optional<std::uint64_t> next_title(const std::vector<MenuTitle>& titles, std::uint64_t from, FocusMove move) {
  const auto at = std::find_if(titles.begin(), titles.end(), [&](const MenuTitle& t) { return t.uid == from; });
  if (at == titles.end()) return std::nullopt;
  std::vector<Focusable> bar;
  for (const MenuTitle& t : titles) {
    // Only titles of the same window form the bar. They share group 1 because arrow_focus refuses
    // to move from group 0.
    if (t.window == at->window) bar.push_back({.uid = t.uid, .rect = t.rect, .group = 1});
  }
  return arrow_focus(bar, from, move);
}

bool is_title(const std::vector<MenuTitle>& titles, std::uint64_t uid) {
  return std::any_of(titles.begin(), titles.end(), [&](const MenuTitle& t) { return t.uid == uid; });
}

}  // namespace

// The keys are tried in a fixed order: menu bar, Tab, context menu, arrows. Each branch returns,
// so one press leads to at most one of them, and an action left empty means there is nothing to
// do.
FocusKeyAction focus_key_action(const FocusFrame& frame, const FocusTraps& traps, unsigned trap, std::uint64_t focus,
                                bool popup_open, const FocusKeys& keys) {
  FocusKeyAction action;
  if (keys.menu_bar) {
    // The menu bar lies beneath an open modal panel.
    if (!frame.menu_titles.empty() && frame.modals.empty()) {
      action.close_menus = true;
      action.focus = frame.menu_titles.front().uid;
    }
    return action;
  }
  if (keys.tab) {
    action.focus = tab_focus(frame.focusables, trap, focus, keys.backwards);
    return action;
  }
  const Focusable* focused = find_focusable(frame.focusables, focus);
  if (keys.context_menu) {
    if (focused == nullptr) return action;
    const auto opens = [&](const ContextOpener& o) {
      return o.uid == focused->uid || focused->rect.contains(o.rect.centre());
    };
    auto opener = std::find_if(frame.context_openers.begin(), frame.context_openers.end(), opens);
    if (opener == frame.context_openers.end() && focused->scope != 0) {
      // Any control of a card or row opens that card's or row's menu.
      opener = std::find_if(frame.context_openers.begin(), frame.context_openers.end(),
                            [&](const ContextOpener& o) { return o.scope == focused->scope; });
    }
    if (opener != frame.context_openers.end()) {
      action.focus = opener->uid;
      action.activate = opener->uid;
    }
    return action;
  }
  // Arrows are left to a text field that has focus.
  if (!keys.arrow || (focused != nullptr && focused->text_field)) return action;
  const FocusMove arrow = *keys.arrow;

  const auto menu =
      std::find_if(frame.menus.begin(), frame.menus.end(), [&](const MenuTrap& m) { return m.trap == trap; });
  if (trap != 0 && menu != frame.menus.end()) {
    if (arrow == FocusMove::Up || arrow == FocusMove::Down) {
      // Up and Down go through the Tab order, so they wrap around at the ends of the menu.
      action.focus = tab_focus(frame.focusables, trap, focus, arrow == FocusMove::Up);
      return action;
    }
    // Forward is Right in a left-to-right menu and Left in a right-to-left one, where false !=
    // true gives true.
    const bool forward = (arrow == FocusMove::Right) != menu->rtl;
    const bool on_submenu_opener = std::any_of(frame.submenu_openers.begin(), frame.submenu_openers.end(),
                                               [&](const auto& opener) { return opener.first == focus; });
    if (forward && on_submenu_opener) {
      action.activate = focus;
      action.show_focus = true;
      return action;
    }
    if (!forward && menu->submenu) {
      action.close_submenu = true;
      action.show_focus = true;
      return action;
    }
    // From a menu to the one beside it on the menu bar.
    if (const std::optional<std::uint64_t> opener = traps.opener(trap)) {
      if (const auto next = next_title(frame.menu_titles, *opener, arrow)) {
        action.close_menus = true;
        action.focus = next;
        action.activate = next;
      }
    }
    return action;
  }
  // With no popup open, a focused title opens its menu on Down, and the other arrows look for a
  // neighbour on the bar.
  if (focused != nullptr && is_title(frame.menu_titles, focused->uid) && !popup_open) {
    if (arrow == FocusMove::Down) {
      action.activate = focused->uid;
      action.show_focus = true;
    } else {
      action.focus = next_title(frame.menu_titles, focused->uid, arrow);
    }
    return action;
  }
  action.focus = arrow_focus(frame.focusables, focus, arrow);
  return action;
}

}  // namespace tolvane::ui
