#include "ui/toolkit/focus_model.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace tolvane::ui {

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

std::optional<std::uint64_t> tab_focus(const std::vector<Focusable>& all, unsigned trap, std::uint64_t current,
                                       bool backwards) {
  const std::vector<Focusable> order = focus_order(all, trap);
  if (order.empty()) return std::nullopt;
  const auto at = std::find_if(order.begin(), order.end(), [&](const Focusable& f) { return f.uid == current; });
  if (at == order.end()) return backwards ? order.back().uid : order.front().uid;
  const auto i = static_cast<std::size_t>(at - order.begin());
  const std::size_t n = order.size();
  return order[backwards ? (i + n - 1) % n : (i + 1) % n].uid;
}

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
    if (along <= 0.5f) continue;
    // A control in the same row (or column) comes before one that is nearer but off it.
    const float score = along + 4.0f * std::abs(across);
    if (score < best_score) {
      best_score = score;
      best = f.uid;
    }
  }
  return best;
}

unsigned active_trap(const std::vector<Focusable>& all, const std::vector<unsigned>& traps) {
  for (auto t = traps.rbegin(); t != traps.rend(); ++t) {
    if (std::any_of(all.begin(), all.end(), [&](const Focusable& f) { return f.trap == *t; })) return *t;
  }
  return 0;
}

const Focusable* find_focusable(const std::vector<Focusable>& all, std::uint64_t uid) {
  if (uid == 0) return nullptr;
  const auto found = std::find_if(all.begin(), all.end(), [&](const Focusable& f) { return f.uid == uid; });
  return found == all.end() ? nullptr : &*found;
}

std::vector<std::uint64_t> FocusTraps::close_undrawn(const std::vector<unsigned>& drawn, bool clicked) {
  std::vector<std::uint64_t> back;
  for (std::size_t i = open_.size(); i-- > 0;) {
    if (std::find(drawn.begin(), drawn.end(), open_[i].trap) != drawn.end()) continue;
    const std::uint64_t opener = open_[i].opener;
    open_.erase(open_.begin() + static_cast<std::ptrdiff_t>(i));
    if (!clicked && opener != 0) back.push_back(opener);
  }
  return back;
}

void FocusTraps::open_drawn(const std::vector<unsigned>& drawn, std::uint64_t focus) {
  for (const unsigned trap : drawn) {
    const bool known = std::any_of(open_.begin(), open_.end(), [&](const Open& t) { return t.trap == trap; });
    if (!known) open_.push_back({trap, focus, false});
  }
}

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

void FocusTraps::forget_menus(const std::vector<MenuTrap>& menus) {
  std::erase_if(open_, [&](const Open& t) {
    return std::any_of(menus.begin(), menus.end(), [&](const MenuTrap& m) { return m.trap == t.trap; });
  });
}

std::optional<std::uint64_t> FocusTraps::opener(unsigned trap) const {
  const auto found = std::find_if(open_.begin(), open_.end(), [&](const Open& t) { return t.trap == trap; });
  if (found == open_.end()) return std::nullopt;
  return found->opener;
}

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
    if (t.window == at->window) bar.push_back({.uid = t.uid, .rect = t.rect, .group = 1});
  }
  return arrow_focus(bar, from, move);
}

bool is_title(const std::vector<MenuTitle>& titles, std::uint64_t uid) {
  return std::any_of(titles.begin(), titles.end(), [&](const MenuTitle& t) { return t.uid == uid; });
}

}  // namespace

FocusKeyAction focus_key_action(const FocusFrame& frame, const FocusTraps& traps, unsigned trap, std::uint64_t focus,
                                bool popup_open, const FocusKeys& keys) {
  FocusKeyAction action;
  if (keys.menu_bar) {
    if (!frame.menu_titles.empty()) {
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
    for (const auto& [uid, rect] : frame.context_openers) {
      if (uid == focused->uid || focused->rect.contains(rect.centre())) {
        action.focus = uid;
        action.activate = uid;
        break;
      }
    }
    return action;
  }
  if (!keys.arrow || (focused != nullptr && focused->text_field)) return action;
  const FocusMove arrow = *keys.arrow;

  const auto menu =
      std::find_if(frame.menus.begin(), frame.menus.end(), [&](const MenuTrap& m) { return m.trap == trap; });
  if (trap != 0 && menu != frame.menus.end()) {
    if (arrow == FocusMove::Up || arrow == FocusMove::Down) {
      action.focus = tab_focus(frame.focusables, trap, focus, arrow == FocusMove::Up);
      return action;
    }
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
