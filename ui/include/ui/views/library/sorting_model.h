#pragma once
// The library's order: the comparator over (index, row) pairs that the sort settings choose, the
// sort keys' labels and default directions, and what a header click or a Sort menu choice does.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "ui/app/app_row.h"
#include "ui/settings/settings.h"

namespace tolvane::ui {

// A row with its position in LauncherApp::apps (the suite order).
using IndexedRow = std::pair<std::size_t, const AppRow*>;

struct SortContext {
  SortKey key = SortKey::Suite;
  bool descending = false;
  std::uint8_t platform_os = 0;  // for app_state
  std::uint8_t platform_arch = 0;
  bool installs_supported = true;
};

// True when `a` sorts before `b`. Rows without an installed version, latest version or release
// date come after those with one in both directions; ties keep the suite order.
bool compare_app_rows(const SortContext& context, const IndexedRow& a, const IndexedRow& b);

// Installed, Latest and Released start descending; Suite, Name and Status ascending.
bool default_descending(SortKey key);

// The key's label in the current language.
std::string_view sort_key_label(SortKey key);

// A column header was clicked: the same key flips the direction, another takes its default one.
void apply_sort_click(Settings& settings, SortKey clicked);

// A Sort menu choice: the key with its default direction, also when it was already chosen.
void choose_sort_key(Settings& settings, SortKey key);

// A clicked_sort_key byte: a SortKey value, or none while no header was clicked this frame.
inline constexpr std::uint8_t kNoSortClick = 255;

// The arrow a header cell shows: towards the current direction on the sort column, towards the
// direction a click would give on another hovered column, none otherwise.
struct HeaderArrow {
  bool down = false;
  bool current = false;  // on the current sort column (accent), else a hint (faint)
  friend bool operator==(const HeaderArrow&, const HeaderArrow&) = default;
};
std::optional<HeaderArrow> header_arrow(SortKey column, const Settings& settings, bool hovered);

// The hover text of a sortable header cell.
std::string_view header_hover_text(SortKey column, const Settings& settings);

}  // namespace tolvane::ui
