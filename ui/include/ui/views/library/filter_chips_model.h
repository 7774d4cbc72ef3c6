#pragma once
// The filter chips above the library with their counts, and the toolbar's "Update all" button.

#include <cstddef>
#include <string>
#include <vector>

#include "ui/app/launcher_app.h"

namespace tolvane::ui {

struct FilterChip {
  Filter value = Filter::All;
  std::string label;           // translated
  std::string hover_text;      // translated
  std::size_t count = 0;       // rows that pass the chip's filter; the search plays no part
  bool warning_count = false;  // the count is drawn in the warning colour

  friend bool operator==(const FilterChip&, const FilterChip&) = default;
};

// The chips in their order: All only while installs are not supported; Hidden only while
// something is hidden.
std::vector<FilterChip> filter_chip_list(const LauncherApp& app);

// Rows that are not hidden and have an update.
std::size_t library_update_count(const LauncherApp& app);

// The ids "Update all" sends Install for, in row order: not hidden, an update, no job running and
// a build that is not blocked.
std::vector<std::string> update_all_ids(const LauncherApp& app);

// "Update 1 app" or "Update all ({count})".
std::string library_update_all_label(std::size_t count);

// Whether the "Sort" caption still fits beside the Sort combo.
bool sort_caption_fits(float remaining_width, float caption_width, float item_spacing);

}  // namespace tolvane::ui
