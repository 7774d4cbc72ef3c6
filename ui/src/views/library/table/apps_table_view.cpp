/*
 * Draws the library as a table: a header row whose cells can ask for a new sort order, then one
 * row for each app id in the frame's list. apps_table works out the columns once from the area's
 * width and uses them for header and rows alike, so the cells line up, then hands each cell
 * painter its rectangle. Clicks leave through shared state: a header click through
 * clicked_sort_key, a click on an app cell through app.details_app. Rows have a fixed height plus
 * the style's vertical item spacing, and apps_table_height must add up the same way as the drawing
 * loop.
 */
#include "ui/views/library/apps_table_view.h"

#include <string>
#include <utility>

#include "../app_icon.h"
#include "../line_label.h"
#include "model/profile_lookup.h"
#include "ui/i18n/message_template.h"
#include "ui/i18n/translation_catalog.h"
#include "ui/text/font_families.h"
#include "ui/text/text_engine.h"
#include "ui/toolkit/gui.h"
#include "ui/views/library/apps_table_model.h"
#include "ui/views/library/card_actions_view.h"
#include "ui/views/library/cards_grid_model.h"
#include "ui/views/library/sorting_model.h"
#include "ui/views/library/wordmark_view.h"
#include "ui/widgets/tags.h"
#include "ui/widgets/text.h"

namespace tolvane::ui {
namespace {

bool arabic() { return current_language().code == "ar"; }

void header_cell(Ui& ui, const TableColumn& column, const Rect& cell, LauncherApp& app, const Palette& palette,
                 std::uint8_t& clicked_sort_key) {
  // A column without a key stays blank: its title is not painted, it takes no clicks and no widget
  // is recorded for it.
  if (!column.key) return;
  const SortKey key = *column.key;
  // Known by its key: the header is translated.
  const Response response = ui.backdrop("sort-" + std::to_string(static_cast<int>(key)), cell);
  ui.hover_text(response, header_hover_text(key, app.settings));
  const bool current = key == app.settings.sort;
  const bool rtl = arabic();
  const bidi::FontId font{11.0f, "mono"};
  const Vec2 size = line_size(ui, column.header, font, 1.65f, rtl);
  // Right to left, the title ends 8 short of the cell's right edge: with that edge at 200 and a
  // title 50 wide it starts at 142, and the arrow is centred at 134. Left to right it starts on
  // the cell's left edge, so with left at 100 the arrow is centred at 158.
  const float text_left = rtl ? cell.right - size.x - 8.0f : cell.left;
  paint_line(ui, {text_left, cell.centre().y - size.y / 2}, column.header, font, 1.65f,
             current || response.hovered ? palette.contrast : palette.text_faint, rtl);
  // An empty result means no arrow. Otherwise the triangle is 7 wide and 5 high around the cell's
  // middle, with its tip 3 below the middle for down and 3 above it for up.
  if (const auto arrow = header_arrow(key, app.settings, response.hovered)) {
    const float cx = rtl ? text_left - 8.0f : text_left + size.x + 8.0f;
    const float mid = cell.centre().y;
    const Colour colour = arrow->current ? palette.accent_strong : palette.text_faint;
    if (arrow->down) {
      ui.fill_triangle({cx - 3.5f, mid - 2.0f}, {cx + 3.5f, mid - 2.0f}, {cx, mid + 3.0f}, colour);
    } else {
      ui.fill_triangle({cx - 3.5f, mid + 2.0f}, {cx + 3.5f, mid + 2.0f}, {cx, mid - 3.0f}, colour);
    }
  }
  WidgetRecord record;
  record.id = "sort-" + column.header;
  record.text = column.header;
  record.role = WidgetRole::Button;
  record.selected = current;
  ui.record(response, std::move(record));
  // Written only on a click, so the caller's value otherwise stays as it was. The settings are not
  // touched here, and the header cells drawn after this one still go by the old sort.
  if (response.clicked) clicked_sort_key = static_cast<std::uint8_t>(key);
}

void name_block(Ui& ui, const AppRow& row, const AppsTableFrame& frame, const Palette& palette) {
  // Centres the two lines and a gap of 2 in the row. In a row 60 high with lines of 20 and 14 the
  // offset is (60 - 36) / 2 = 12. Lines taller than the row would give a negative offset; max
  // turns that into 0, so the block starts at the top.
  const float top = round_to_32nd(
      std::max(0.0f, (kTableRowHeight - (frame.name_line_height + 2.0f + frame.category_line_height)) / 2));
  ui.add_space({0.0f, top});
  product_wordmark(ui, *row.app, 16.0f);
  const std::string_view category = tr_ctx(current_language(), row.id(), row.app->category);
  line_label(ui, category, small_format().font, palette.text_muted, arabic());
}

void app_cell(Ui& ui, LauncherApp& app, const AppRow& row, const Rect& cell, const AppsTableFrame& frame,
              const Palette& palette) {
  const bool rtl = arabic();
  // Only an app with product details in the profile gets a clickable cell. For the others there is
  // no pointing hand and no button record, and details_app cannot be set from here.
  if (model::find_product_details(*row.profile, row.id()) != nullptr) {
    const Response response = ui.backdrop("open-" + row.id(), cell);
    ui.pointing_hand(response);
    WidgetRecord record;
    record.id = "open-" + row.id();
    record.label = fill_placeholders(tr("{name} details"), {{"name", row.app->name}});
    record.role = WidgetRole::Button;
    ui.record(response, std::move(record));
    // The id stays in the shared app state, where release_notes_app in the menu bar model reads it
    // to find the app whose notes can be opened.
    if (response.clicked) app.details_app = row.id();
  }
  const Rect icon_box = rtl ? Rect{cell.right - kTableIconSize, cell.centre().y - kTableIconSize / 2, cell.right,
                                   cell.centre().y + kTableIconSize / 2}
                            : Rect{cell.left, cell.centre().y - kTableIconSize / 2, cell.left + kTableIconSize,
                                   cell.centre().y + kTableIconSize / 2};
  // Without an icon the name moves up to the cell's edge: the inset is then 4 instead of the icon
  // size plus 4. The inset is taken off the side where reading starts, the same side the icon box
  // is on.
  const bool has_icon = paint_app_icon(ui, *row.profile, row.id(), icon_box);
  const float inset = (has_icon ? kTableIconSize : 0.0f) + 4.0f;
  const Rect block = rtl ? Rect{cell.left, cell.top, cell.right - inset, cell.bottom}
                         : Rect{cell.left + inset, cell.top, cell.right, cell.bottom};
  ui.column_at(block, rtl, [&](Ui& column) { name_block(column, row, frame, palette); });
}

// Draws one line of text in a cell, laid out from the side where reading starts. Hover text is
// attached only when the optional holds a value.
void text_cell(Ui& ui, const Rect& cell, const std::string& text, const bidi::FontId& font, Colour colour,
               const std::optional<std::string>& hover) {
  ui.row_at(cell, arabic(), [&](Ui& row) {
    const Response response = line_label(row, text, font, colour, arabic());
    if (hover) row.hover_text(response, *hover);
  });
}

// The badge, then the build notice beside it or, where the two do not fit side by side, under it.
void status_cell(Ui& ui, const AppRow& row, const TableCells& texts, const Rect& cell, const Palette& palette) {
  const bool rtl = arabic();
  const float gap = ui.style().spacing.item_spacing.x;
  // Measured before anything is drawn, since the layout needs the badge, the notice and the gap to
  // choose between one line and two.
  const Vec2 notice = build_notice_size(ui, row);
  const StatusCellLayout layout =
      status_cell_layout(cell.width(), cell.height(), badge_size(ui, texts.status.text), notice, gap);
  const auto status_badge = [&](Ui& line) {
    const Response status = badge(line, texts.status.text, status_tone_colour(palette, texts.status.tone));
    if (texts.status_hover) line.hover_text(status, *texts.status_hover);
  };
  if (!layout.stacked) {
    ui.row_at(cell, rtl, [&](Ui& line) {
      status_badge(line);
      build_notice(line, row);
    });
    return;
  }
  // layout.top is an offset inside the cell, so the cell's own top is added. The notice starts one
  // gap below the badge, and that gap is the horizontal item spacing, the same one used to test
  // the fit side by side.
  const float top = cell.top + layout.top;
  const Rect first{cell.left, top, cell.right, top + kBadgeHeight};
  ui.row_at(first, rtl, status_badge);
  const Rect second{cell.left, first.bottom + gap, cell.right, first.bottom + gap + notice.y};
  // A limit is passed on only when the layout gives less than the notice wants: with 120 given and
  // 150 wanted it is 120, with 150 given it is 0.
  const float max_width = layout.notice_width < notice.x ? layout.notice_width : 0.0f;
  ui.row_at(second, rtl, [&](Ui& line) { build_notice(line, row, max_width); });
}

void body_row(Ui& ui, LauncherApp& app, const AppRow& row, std::size_t position, const AppsTableFrame& frame,
              const std::array<Rect, 6>& cells) {
  const Palette& palette = *frame.palette;
  // Worked out once for the row, so that the texts, the badge and the action buttons all go by the
  // same state.
  const AppState state = app_state(row, app.platform_os, app.platform_arch, app.installs_supported);
  const TableCells texts = table_cells(row, state, app.installs_supported, frame.now);
  const bool rtl = arabic();
  const bidi::FontId mono = ui.style().font(TextStyle::Monospace);
  const bidi::FontId body = ui.style().font(TextStyle::Body);
  // The row's cells are one group for assistive technology, named by the app.
  ui.accessible_container(WidgetRole::Group, "row-" + row.id(), row.app->name, [&](Ui&) {
    // Rows can show equal texts, such as the same version, so the widgets inside are made under
    // the row's own id.
    ui.id_scope(row.id(), [&](Ui& scoped) {
      // Drawn before the cells' clips are opened: the line lies below the bottom of the cell, and
      // a clip to cells[0] would cut it off.
      if (row_has_separator(position, frame.ids->size())) table_cell_painter(scoped, cells[0], frame);
      scoped.clip_scope(cells[0], [&](Ui& clipped) { app_cell(clipped, app, row, cells[0], frame, palette); });
      scoped.clip_scope(cells[1], [&](Ui& clipped) { status_cell(clipped, row, texts, cells[1], palette); });
      scoped.clip_scope(cells[2], [&](Ui& clipped) {
        text_cell(clipped, cells[2], texts.installed, mono,
                  texts.installed_known ? palette.text_strong : palette.text_faint, std::nullopt);
      });
      scoped.clip_scope(cells[3], [&](Ui& clipped) {
        text_cell(clipped, cells[3], texts.latest, mono, texts.latest_is_update ? palette.warning : palette.text_strong,
                  std::nullopt);
      });
      scoped.clip_scope(cells[4], [&](Ui& clipped) {
        text_cell(clipped, cells[4], texts.released, body, palette.text_muted, texts.released_hover);
      });
      scoped.clip_scope(cells[5], [&](Ui& clipped) {
        clipped.row_at(cells[5], rtl,
                       [&](Ui& cell) { card_actions(cell, app, row, state, kTableActionAreaWidth, true); });
      });
    });
  });
}

}  // namespace

// Each row brings the gap above it, so none follows the last. With a header of 30, a gap of 4 and
// rows of 50, three rows need 30 + 3 * 54 = 192; no rows leave the header alone.
float apps_table_height(const Ui& ui, std::size_t row_count) {
  const float gap = ui.style().spacing.item_spacing.y;
  return kTableHeaderHeight + static_cast<float>(row_count) * (gap + kTableRowHeight);
}

// Draws a hairline across the table, not just under the given cell: the cell supplies only the
// height, while both ends and the clip come from the frame. With a bottom of 100 and a spacing of
// 4 the line is at 102, midway to the next row.
void table_cell_painter(Ui& ui, const Rect& cell, const AppsTableFrame& frame) {
  const float y = cell.bottom + ui.style().spacing.item_spacing.y / 2;
  ui.clip_scope(frame.separator_clip, [&](Ui& clipped) {
    clipped.line({frame.separator_left, y}, {frame.separator_right, y}, {1.0f, frame.palette->hairline});
  });
}

void apps_table(Ui& ui, LauncherApp& app, const AppsTableFrame& frame, const Rect& area,
                std::uint8_t& clicked_sort_key) {
  const std::array<TableColumn, 6> columns = table_columns(area.width());
  const bool rtl = arabic();
  const std::array<Rect, 6> header = table_cell_rects(columns, area.left, area.top, kTableHeaderHeight, rtl);
  table_cell_painter(ui, header[0], frame);
  for (std::size_t i = 0; i < columns.size(); ++i) {
    ui.clip_scope(header[i], [&](Ui& clipped) {
      header_cell(clipped, columns[i], header[i], app, *frame.palette, clicked_sort_key);
    });
  }
  const float gap = ui.style().spacing.item_spacing.y;
  float top = area.top + kTableHeaderHeight + gap;
  const bool keys = ui.gui().reaches_past_view();
  for (std::size_t position = 0; position < frame.ids->size(); ++position) {
    // Moves top on before either of the skips below, so a row that is left out still takes up its
    // place and the rows after it keep their positions.
    const float row_top = std::exchange(top, top + kTableRowHeight + gap);
    // Rows scrolled out of sight (with their separator) are skipped: only the screenful is drawn,
    // and, while keys lead focus, the few rows that focus can go to next.
    const Rect band{area.left, row_top, area.right, row_top + kTableRowHeight + gap};
    if (!draws_library_item(band, kTableRowHeight + gap, ui.clip_rect(), position, frame.ids->size(), keys)) continue;
    // The position counts within frame.ids, not within app.apps, so the row is looked up by its
    // id. An id without a row leaves an empty slot of full height.
    const AppRow* row = app.row_index.find(app.apps, (*frame.ids)[position]);
    if (row == nullptr) continue;
    const std::array<Rect, 6> cells = table_cell_rects(columns, area.left, row_top, kTableRowHeight, rtl);
    body_row(ui, app, *row, position, frame, cells);
  }
}

}  // namespace tolvane::ui
