#include "ui/toolkit/focus_model.h"

#include <algorithm>
#include <cmath>
#include <limits>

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

}  // namespace tolvane::ui
