/*
 * Works out the texts and geometry of the library table without drawing anything. table_columns
 * sets the widths, and table_cell_rects turns them into rectangles in the same index order, so
 * cell i belongs to column i in either text direction. table_cells fills in one row's texts, and
 * status_cell_layout places the badge and notice within the status cell.
 */
#include "ui/views/library/apps_table_model.h"

#include <algorithm>

#include "model/version.h"
#include "ui/app/app_labels.h"
#include "ui/app/format.h"
#include "ui/i18n/message_template.h"
#include "ui/i18n/translation_catalog.h"

namespace tolvane::ui {
namespace {

constexpr const char* kMissing = "\xe2\x80\x94";  // —

}  // namespace

std::array<TableColumn, 6> table_columns(float available_width) {
  const LanguageCatalog& language = current_language();
  // Repeats the widths given below, so a change to one of them must be made here too. App takes
  // what is left; once that falls below its minimum, the table becomes wider than available_width.
  const float fixed = 176.0f + 84.0f + 84.0f + 104.0f + kTableActionsWidth;
  return {{
      {std::string(tr("App")), SortKey::Name, std::max(kTableAppMinWidth, available_width - fixed)},
      {std::string(tr("Status")), SortKey::Status, 176.0f},
      {std::string(tr_ctx(language, "column", "Installed")), SortKey::Installed, 84.0f},
      {std::string(tr_ctx(language, "column", "Latest")), SortKey::Latest, 84.0f},
      {std::string(tr_ctx(language, "column", "Released")), SortKey::Released, 104.0f},
      {std::string(), std::nullopt, kTableActionsWidth},
  }};
}

std::array<Rect, 6> table_cell_rects(const std::array<TableColumn, 6>& columns, float left, float top, float height,
                                     bool rtl) {
  std::array<Rect, 6> cells;
  const float width = table_width(columns);
  // Right-to-left starts at the right edge and steps left. With left 0, a total of 600 and first
  // widths 100 and 50, the cells span 500 to 600 and 450 to 500, against 0 to 100 and 100 to 150
  // left-to-right.
  float x = rtl ? left + width : left;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const float w = columns[i].width;
    cells[i] = rtl ? Rect{x - w, top, x, top + height} : Rect{x, top, x + w, top + height};
    x += rtl ? -w : w;
  }
  return cells;
}

StatusCellLayout status_cell_layout(float cell_width, float cell_height, Vec2 badge, Vec2 notice, float gap) {
  StatusCellLayout layout;
  // An exact fit stays on one line: in a 176 wide cell, a badge of 80, a gap of 6 and a notice of
  // 90 fit, while a notice of 91 is stacked. An empty notice never stacks.
  if (notice.x <= 0.0f || badge.x + gap + notice.x <= cell_width) {
    layout.notice_width = notice.x;
    layout.top = (cell_height - badge.y) / 2;
    return layout;
  }
  layout.stacked = true;
  layout.notice_width = std::min(notice.x, cell_width);
  // Centres the two lines together, but never starts above the cell: a stack of 38 in a height of
  // 40 starts at 1, one of 50 starts at 0.
  layout.top = std::max(0.0f, (cell_height - (badge.y + gap + notice.y)) / 2);
  return layout;
}

float table_width(const std::array<TableColumn, 6>& columns) {
  float width = 0.0f;
  for (const TableColumn& column : columns) width += column.width;
  return width;
}

TableCells table_cells(const AppRow& row, AppState state, bool installs_supported, std::int64_t now) {
  TableCells cells;
  cells.status = job_status_label(row, state, installs_supported);
  if (std::optional<std::string> why = status_hover_text(row)) cells.status_hover = std::move(*why);
  if (const auto installed = installed_version_label(row)) {
    cells.installed = *installed;
    // Separates a real version from the dash used as filler, so callers need not compare the text.
    cells.installed_known = true;
  } else {
    cells.installed = kMissing;
  }
  const model::Release* release = known_release(row);
  cells.latest = latest_version_label(row).value_or(kMissing);
  cells.latest_is_update = state == AppState::UpdateAvailable;
  // A release may be known and still have no date; then the dash is shown and released_hover keeps
  // its default.
  if (release != nullptr && release->published_at) {
    cells.released = format_date(*release->published_at);
    cells.released_hover = relative_time(*release->published_at, now);
  } else {
    cells.released = kMissing;
  }
  return cells;
}

// Adding to position instead of subtracting from id_count avoids unsigned wrap-around when the
// list is empty. With three rows, positions 0 and 1 get a line and the last does not.
bool row_has_separator(std::size_t position, std::size_t id_count) { return position + 1 < id_count; }

}  // namespace tolvane::ui
