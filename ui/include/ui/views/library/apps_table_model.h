#pragma once
// The apps table: its six columns and their widths, the texts and colour roles of one row's cells,
// and which rows get a separator under them.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "ui/app/app_labels.h"
#include "ui/settings/settings.h"
#include "ui/toolkit/geometry.h"

namespace tolvane::ui {

inline constexpr float kTableRowHeight = 62.0f;
inline constexpr float kTableHeaderHeight = 42.0f;
inline constexpr float kTableIconSize = 38.0f;
inline constexpr float kTableAppMinWidth = 220.0f;
inline constexpr float kTableActionsWidth = 206.0f;
inline constexpr float kTableActionAreaWidth = 204.0f;               // the action area inside the actions column
inline constexpr float kTableMinWidth = kTableAppMinWidth + 654.0f;  // every column at its narrowest

struct TableColumn {
  std::string header;          // translated; empty for the actions column
  std::optional<SortKey> key;  // none: the column does not sort
  float width = 0.0f;
};

// App, Status, Installed, Latest, Released and actions; App takes what the others leave, at least
// kTableAppMinWidth.
std::array<TableColumn, 6> table_columns(float available_width);

// The cells of one row from `left`, in column order; right to left the App column stands at the
// right edge.
std::array<Rect, 6> table_cell_rects(const std::array<TableColumn, 6>& columns, float left, float top, float height,
                                     bool rtl);

// The table's width: every column side by side.
float table_width(const std::array<TableColumn, 6>& columns);

// What one row's cells show.
struct TableCells {
  StatusLabel status;
  std::optional<std::string> status_hover;    // why the last download or check failed
  std::string installed;                      // the version, or "—"
  bool installed_known = false;               // strong text; faint for "—"
  std::string latest;                         // the version, or "—"
  bool latest_is_update = false;              // drawn in the warning colour
  std::string released;                       // the date, or "—"
  std::optional<std::string> released_hover;  // the age of the release
};

TableCells table_cells(const AppRow& row, AppState state, bool installs_supported, std::int64_t now);

// How the Status cell places the build notice that follows its badge.
struct StatusCellLayout {
  bool stacked = false;       // on a line of its own under the badge: beside it, it would not fit
  float notice_width = 0.0f;  // the width the notice may take; less than its own when it is cut
  float top = 0.0f;           // the badge's top, from the cell's top: the lines centred together
};

// `badge` and `notice` are the sizes the two take uncut (a zero notice: there is none), `gap` the
// spacing between them, beside or above each other.
StatusCellLayout status_cell_layout(float cell_width, float cell_height, Vec2 badge, Vec2 notice, float gap);

// Every drawn row but the one at the last position of the id list has a separator under it.
bool row_has_separator(std::size_t position, std::size_t id_count);

}  // namespace tolvane::ui
