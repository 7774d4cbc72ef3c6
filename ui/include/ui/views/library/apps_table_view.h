#pragma once
// The apps table of the library: a 42 pt header whose cells sort, then one 62 pt row per visible
// app with its icon, name and category, status, versions, release date and action area.

#include <cstdint>
#include <string>
#include <vector>

#include "ui/app/launcher_app.h"
#include "ui/toolkit/ui.h"
#include "ui/widgets/palette.h"

namespace tolvane::ui {

// What the library body hands the table for one frame.
struct AppsTableFrame {
  const std::vector<std::string>* ids = nullptr;  // rows of the app list; each one has its place
  const Palette* palette = nullptr;
  std::int64_t now = 0;  // Unix seconds
  float name_line_height = 0.0f;
  float category_line_height = 0.0f;
  Rect separator_clip;          // where separators may paint
  float separator_left = 0.0f;  // they run across the frame, through its margins
  float separator_right = 0.0f;
};

// The table's height for `row_count` drawn rows.
float apps_table_height(const Ui& ui, std::size_t row_count);

// Draws the table from the top-left of `area` (its width decides the App column). A header click
// stores its sort key in `clicked_sort_key`.
void apps_table(Ui& ui, LauncherApp& app, const AppsTableFrame& frame, const Rect& area,
                std::uint8_t& clicked_sort_key);

// The hairline under a cell, across the whole separator span, clipped to the separator area.
void table_cell_painter(Ui& ui, const Rect& cell, const AppsTableFrame& frame);

}  // namespace tolvane::ui
