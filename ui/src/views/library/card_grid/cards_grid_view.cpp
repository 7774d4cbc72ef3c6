// The library body. Sections: the card grid and one card; the list rows of a catalog profile; the
// framed apps table; the small shared pieces (empty state, name line, link row).

#include "ui/views/library/cards_grid_view.h"

#include <algorithm>
#include <string>

#include "../app_icon.h"
#include "../line_label.h"
#include "model/profile_lookup.h"
#include "ui/app/app_labels.h"
#include "ui/app/ostrel_update.h"
#include "ui/details/details_drawer.h"
#include "ui/details/details_rows.h"
#include "ui/i18n/message_template.h"
#include "ui/i18n/translation_catalog.h"
#include "ui/kes_navigation/navigation_view.h"
#include "ui/text/font_families.h"
#include "ui/text/text_engine.h"
#include "ui/toolkit/gui.h"
#include "ui/views/library/apps_table_model.h"
#include "ui/views/library/apps_table_view.h"
#include "ui/views/library/card_actions_view.h"
#include "ui/views/library/cards_grid_model.h"
#include "ui/views/library/sorting_model.h"
#include "ui/views/library/wordmark_view.h"
#include "ui/widgets/bidi_widgets.h"
#include "ui/widgets/buttons.h"
#include "ui/widgets/tags.h"
#include "ui/widgets/text.h"
#include "ui/widgets/version_line_model.h"

namespace tolvane::ui {
namespace {

constexpr float kCardMargin = 20.0f;
// card draws the line under the header centred at 39.5, so a 1-wide stroke fills the last unit of
// this band.
constexpr float kHeaderBand = 40.0f;
constexpr float kTile = 56.0f;

// Also decides right-to-left layout in the functions below. It is read anew on each call rather
// than stored, so a language change shows at the next draw.
bool arabic() { return current_language().code == "ar"; }

constexpr float kListRowMargin = 14.0f;
constexpr float kListRowHeight = 86.0f + 2 * kListRowMargin;
constexpr float kBadgeLineHeight = 18.0f;

std::string details_label(const model::ProfileApp& app) {
  return fill_placeholders(tr("{name} details"), {{"name", app.name}});
}

// The card's click area, added before its widgets so that they keep their own clicks.
void details_click_area(Ui& ui, LauncherApp& app, const AppRow& row, const Rect& rect, std::string_view prefix) {
  // Without product details the card gets no click area at all, since there would be nothing to
  // open.
  if (model::find_product_details(*row.profile, row.id()) == nullptr) return;
  const std::string id = std::string(prefix) + row.id();
  // The arrows move between the cards, by rows and columns.
  const Response response = ui.focus_group("app-cards", [&](Ui& cards) {
    const Response surface = cards.backdrop(id, rect);
    WidgetRecord record;
    record.id = id;
    record.label = details_label(*row.app);
    record.role = WidgetRole::Button;
    cards.record(surface, std::move(record));
    return surface;
  });
  ui.pointing_hand(response);
  if (response.clicked) app.details_app = row.id();
}

void status_line(Ui& ui, const LauncherApp& app, const AppRow& row, AppState state, const Palette& palette,
                 bool catalog) {
  const StatusLabel status = job_status_label(row, state, app.installs_supported);
  // Filled by either branch, so that the hover reason attaches to whichever form of the status was
  // drawn.
  Response response;
  if (catalog) {
    response = bidi_label(ui, status.text, arabic(), ui.style().font(TextStyle::Body), BidiTone::Normal,
                          arabic() ? BidiAlign::Right : BidiAlign::Left);
  } else {
    response = badge(ui, status.text, status_tone_colour(palette, status.tone));
  }
  if (const std::optional<std::string> why = status_hover_text(row)) ui.hover_text(response, *why);
  build_notice(ui, row);
}

// Lays two rows over one band from opposite ends: the number pill from the reading start, the
// links from the other end. Passing !rtl makes the links run inwards, so GitHub is outermost and
// Website lies nearer the middle.
void card_header(Ui& ui, const AppRow& row, const Rect& band, bool catalog) {
  const bool rtl = arabic();
  const Colour accent = rgb_colour(row.app->accent);
  ui.row_at(band, rtl,
            [&](Ui& start) { pill_label(start, card_number(*row.profile, row.id()), accent, opaque(0x000000)); });
  ui.row_at(band, !rtl, [&](Ui& end) {
    const float spacing = end.style().spacing.item_spacing.x;
    // The row's own item spacing falls on both sides of the spacer, so it is taken off twice: with
    // a spacing of 6 the spacer is 4, and 6 + 4 + 6 makes 16. From a spacing of 8 upwards the
    // spacer is zero.
    const auto gap = [&] { end.add_space({std::max(0.0f, 16.0f - 2 * spacing), 0.0f}); };
    if (catalog) {
      product_page_link(end, *row.profile, row.id());
      return;
    }
    end.keyed("github",
              [&](Ui& k) { return link_button(k, tr("GitHub"), model::repository_page_url(*row.profile, *row.app)); });
    gap();
    end.keyed("website",
              [&](Ui& k) { return link_button(k, tr("Website"), model::product_page_url(*row.profile, row.id())); });
  });
}

// Stacks icon and names, status, version and badges downwards through y, while the actions are
// pinned to the bottom of body. The card height must leave room for both: the badge line ends 140
// below body.top, and the actions need kButtonHeight beyond that.
void card_body(Ui& ui, LauncherApp& app, const AppRow& row, AppState state, const Rect& body, float hover,
               const Palette& palette, bool catalog) {
  const bool rtl = arabic();
  // Icon row: the tile lifts with the hover value over its soft shadow.
  const float name_height = 30.0f + 18.0f + 4.0f;
  const float icon_height = std::max(kTile, name_height);
  const Rect icon_area = rtl ? Rect{body.right - kTile, body.top, body.right, body.top + icon_height}
                             : Rect{body.left, body.top, body.left + kTile, body.top + icon_height};
  // Only the painted tile rises, by up to 4; icon_area stays put, so the recorded image and the
  // names beside it do not move with the hover.
  const Rect tile = Rect::from_centre_size(icon_area.centre(), {kTile, kTile}).translate({0.0f, -4.0f * hover});
  ui.shadow(tile.expand(-4.0f).translate({0.0f, 6.0f}),
            Shadow{{0.0f, 0.0f}, 14.0f, 0.0f, premultiplied(0x000000, 0x47)});
  paint_app_icon(ui, *row.profile, row.id(), tile);
  const Response icon = ui.backdrop("icon-" + row.id(), icon_area);
  WidgetRecord icon_record;
  icon_record.id = "icon-" + row.id();
  icon_record.label = fill_placeholders(tr("{name} icon"), {{"name", row.app->name}});
  icon_record.role = WidgetRole::Image;
  ui.record(icon, std::move(icon_record));
  const Rect names = rtl ? Rect{body.left, body.top, icon_area.left - 6.0f, body.top + icon_height}
                         : Rect{icon_area.right + 6.0f, body.top, body.right, body.top + icon_height};
  ui.column_at(names, rtl, [&](Ui& column) {
    card_new_badge(column, column.style().spacing.item_spacing.y, *row.profile, *row.app,
                   [&](Ui& line) { new_badge(line, *row.profile, *row.app, palette); });
  });
  float y = body.top + icon_height + 14.0f;
  const Rect status = {body.left, y, body.right, y + 20.0f};
  ui.row_at(status, rtl, [&](Ui& line) { status_line(line, app, row, state, palette, catalog); });
  y = status.bottom + 4.0f;
  const Rect version = {body.left, y, body.right, y + 18.0f};
  ui.row_at(version, rtl, [&](Ui& line) {
    if (catalog) {
      bidi_row(line, version_line(row, state));
    } else {
      line_label(line, version_line(row, state), small_format().font, palette.text_muted, rtl);
    }
  });
  y = version.bottom + 10.0f;
  ui.row_at({body.left, y, body.right, y + kBadgeLineHeight}, rtl, [&](Ui& line) { card_badges(line, app, row); });
  const Rect actions{body.left, body.bottom - kButtonHeight, body.right, body.bottom};
  ui.row_at(actions, rtl, [&](Ui& line) { card_actions(line, app, row, state, body.width(), true); });
}

// Draws one card from the outside in: click area, fill and border, accent bar, header, then body.
// The hover value t runs from 0 to 1 and drives the fill, the bar's length and the tile's lift
// together.
void card(Ui& ui, LauncherApp& app, const AppRow& row, const Rect& r, const Palette& palette, bool catalog) {
  const AppState state = app_state(row, app.platform_os, app.platform_arch, app.installs_supported);
  const float duration = app.system_motion_reduced ? 0.0f : 0.3f;
  // Keyed by app id, so each card fades on its own; a duration of 0 is how reduced motion makes
  // the change immediate.
  const float t =
      ui.gui().animations().animate_bool("card-hover" + row.id(), ui.pointer_over(r), ui.gui().now(), duration);
  details_click_area(ui, app, row, r, "card-open");
  // card_grid widens the cell by the same 16 when deciding what to draw. The two should agree, or
  // a card could be skipped while part of this clip area is still in view.
  ui.clip_scope(r.expand(16.0f), [&](Ui& clipped) {
    const Colour accent = rgb_colour(row.app->accent);
    clipped.fill_rect(r, card_fill(palette.background, row.app->accent, t));
    clipped.stroke_rect(r, {1.0f, palette.hairline});
    // The bar grows from the left edge, inside the 1-wide border: a 302-wide card at t = 0.5 gets
    // a bar of 150.
    if (t > 0.0f)
      clipped.fill_rect(Rect::from_min_size({r.left + 1.0f, r.top + 1.0f}, {(r.width() - 2.0f) * t, 2.0f}), accent);
    clipped.line({r.left, r.top + 39.5f}, {r.right, r.top + 39.5f}, {1.0f, palette.hairline});
    card_header(clipped, row, {r.left + kCardMargin, r.top, r.right - kCardMargin, r.top + kHeaderBand}, catalog);
    card_body(clipped, app, row, state,
              {r.left + kCardMargin, r.top + 58.0f, r.right - kCardMargin, r.bottom - kCardMargin}, t, palette,
              catalog);
  });
}

void card_grid(Ui& ui, LauncherApp& app, const std::vector<std::string>& ids, const Palette& palette, bool catalog) {
  const GridGeometry grid = grid_geometry(ui.available_width(), ids.size(), catalog);
  // The whole grid is claimed in one piece, so the room it takes, and with it the scroll length,
  // does not depend on which cards get drawn.
  const Response area = ui.allocate("card-grid", grid.size, Sense::Hover);
  const bool rtl = arabic();
  const bool keys = ui.gui().reaches_past_view();
  for (std::size_t i = 0; i < ids.size(); ++i) {
    Rect cell = grid.card(area.rect.min(), i);
    // Right to left the first card stands at the right end of its row.
    if (rtl) cell = cell.translate({area.rect.left + area.rect.right - cell.left - cell.right, 0.0f});
    // Cards scrolled out of sight cost nothing: a library of hundreds draws only the few on screen
    // and, while keys lead focus or a screen reader reads, the few that focus can go to next.
    if (!draws_library_item(cell.expand(16.0f), grid.card_height - 1.0f, ui.clip_rect(), i, ids.size(), keys)) {
      continue;
    }
    const AppRow* row = app.row_index.find(app.apps, ids[i]);
    // An id with no row leaves its cell blank; the other cards keep their places.
    if (row == nullptr) continue;
    // Scoping by app id rather than by position keeps a card's widget state with its app when the
    // order changes.
    ui.id_scope(row->id(), [&](Ui& scoped) {
      scoped.accessible_container(
          WidgetRole::Group, "card", row->app->name, [&](Ui& group) { card(group, app, *row, cell, palette, catalog); },
          cell);
    });
  }
}

// A row is `width` wide, the library's visible width.
void list_row(Ui& ui, LauncherApp& app, const AppRow& row, const Palette& palette, float width) {
  const bool rtl = arabic();
  const AppState state = app_state(row, app.platform_os, app.platform_arch, app.installs_supported);
  const Response frame = ui.allocate("list-row", {width, kListRowHeight}, Sense::Hover);
  ui.stroke_rect(frame.rect, {1.0f, palette.hairline});
  const Rect inner = frame.rect.expand(-kListRowMargin);
  ui.row_at(inner, rtl, [&](Ui& line) {
    const Response icon = line.allocate("icon", {40.0f, 40.0f}, Sense::Hover);
    paint_app_icon(line, *row.profile, row.id(), icon.rect);
    // This column leaves 240 for the actions column but does not go below 180: 500 available gives
    // 260, and 400 gives 180 rather than 160.
    line.column(
        rtl,
        [&](Ui& column) {
          // The badges follow the name on its line, which keeps the column within the row's height.
          column.row(
              rtl,
              [&](Ui& name) {
                if (bidi_button(name, row.app->name, rtl, BidiButtonStyle::Standard, 0.0f, 28.0f,
                                details_label(*row.app))
                        .clicked) {
                  app.details_app = row.id();
                }
                card_badges(name, app, row);
              },
              28.0f);
          line_label(column, version_line(row, state), small_format().font, palette.text_muted, rtl);
          const Response status = bidi_label(column, job_status_label(row, state, app.installs_supported).text, rtl,
                                             column.style().font(TextStyle::Body), BidiTone::Normal,
                                             rtl ? BidiAlign::Right : BidiAlign::Left);
          if (const std::optional<std::string> why = status_hover_text(row)) column.hover_text(status, *why);
        },
        std::max(line.available_width() - 240.0f, 180.0f));
    line.column(false, [&](Ui& column) {
      product_page_link(column, *row.profile, row.id());
      column.row(rtl, [&](Ui& actions) { card_actions(actions, app, row, state, 200.0f, true); });
    });
  });
}

void table_in_frame(Ui& ui, LauncherApp& app, const std::vector<std::string>& ids, const Palette& palette) {
  const float margin = 16.0f;
  // The table does not shrink below kTableMinWidth, so the frame can come out wider than the space
  // available.
  const float inner_width = std::max(ui.available_width() - 2 * margin, kTableMinWidth);
  const Response frame =
      ui.allocate("apps-table", {inner_width + 2 * margin, apps_table_height(ui, ids.size())}, Sense::Hover);
  ui.fill_rect(frame.rect, palette.background);
  ui.stroke_rect(frame.rect, {1.0f, palette.hairline});
  AppsTableFrame table;
  // The struct only borrows ids and palette, so both must stay alive until apps_table returns.
  table.ids = &ids;
  table.palette = &palette;
  table.now = app.backend->unix_now();
  table.name_line_height = text_galley(ui.gui(), "Ag", 16.0f, "display", 0.0f, kWhite).size().y;
  table.category_line_height = text_galley(ui.gui(), "Ag", 12.0f, kProportionalFamily, 0.0f, kWhite).size().y;
  table.separator_clip = ui.clip_rect();
  table.separator_left = frame.rect.left;
  table.separator_right = frame.rect.right;
  // Carries a sort click out of apps_table. It is applied only after the table is drawn, so this
  // click does not change the settings halfway through the drawing.
  std::uint8_t clicked_sort_key = kNoSortClick;
  const Rect area{frame.rect.left + margin, frame.rect.top, frame.rect.right - margin, frame.rect.bottom};
  apps_table(ui, app, table, area, clicked_sort_key);
  if (clicked_sort_key != kNoSortClick) apply_sort_click(app.settings, static_cast<SortKey>(clicked_sort_key));
}

}  // namespace

// Chooses the body: a message for an empty list, the framed table for table view, list rows when a
// catalog profile is in table view, and cards otherwise. Items appear in the order of ids.
void cards_grid(Ui& ui, LauncherApp& app, const std::vector<std::string>& ids, Colour caption) {
  const Palette& palette = palette_for(ui.dark());
  const bool catalog = app.profile->catalog_override;
  if (ids.empty()) {
    ui.add_space({0.0f, 40.0f});
    empty_library(ui, caption);
    return;
  }
  if (app.settings.view == ViewMode::Table) {
    if (!catalog) {
      table_in_frame(ui, app, ids, palette);
      return;
    }
    // The visible width: inside the sideways-scrolling body the available width is what the
    // content took last frame.
    const float width = std::min(ui.available_width(), ui.clip_rect().width());
    // One step down the list, so that a row just outside the view still counts as near while keys
    // lead focus. With a spacing of 8 it is 114 + 8 = 122.
    const float pitch = kListRowHeight + ui.style().spacing.item_spacing.y;
    const bool keys = ui.gui().reaches_past_view();
    for (std::size_t i = 0; i < ids.size(); ++i) {
      // A row out of sight, where focus does not go next, only takes its room.
      const Vec2 size{width, kListRowHeight};
      // The test reads the cursor, which the earlier rows have moved on. That is why skipped rows
      // and ids without a row still add their size: otherwise later rows would slide up and the
      // scroll length would shrink.
      if (!draws_library_item(Rect::from_min_size(ui.cursor(), size), pitch, ui.clip_rect(), i, ids.size(), keys)) {
        ui.add_space(size);
        continue;
      }
      const AppRow* row = app.row_index.find(app.apps, ids[i]);
      if (row == nullptr) {
        ui.add_space(size);
        continue;
      }
      ui.id_scope(row->id(), [&](Ui& scoped) {
        scoped.accessible_container(WidgetRole::Group, "row", row->app->name,
                                    [&](Ui& group) { list_row(group, app, *row, palette, width); });
      });
    }
    return;
  }
  card_grid(ui, app, ids, palette, catalog);
}

void empty_library(Ui& ui, Colour caption) {
  const std::string_view text = tr("No apps match");
  const Galley galley = text_galley(ui.gui(), text, 11.0f, "mono", 1.65f, caption);
  ui.row(false, [&](Ui& row) {
    // Centres the line with a spacer of half the free width, less the item spacing that the row
    // puts after it: 400 available, a text of 100 and a spacing of 8 give 142. Text wider than the
    // row starts with no spacer width.
    row.add_space(
        {std::max(0.0f, (row.available_width() - galley.size().x) / 2 - row.style().spacing.item_spacing.x), 0.0f});
    mono_label(row, text, caption);
  });
}

void new_badge(Ui& ui, const model::BrandProfile& profile, const model::ProfileApp& app, const Palette& palette) {
  // Catalog profiles show no badge, even for an app marked new.
  const bool is_new = !profile.catalog_override && app.is_new != 0;
  // The badge is measured first, so that the wordmark can leave room for it and for the gap
  // between them.
  const float reserve = is_new ? badge_size(ui, tr("New")).x + ui.style().spacing.item_spacing.x : 0.0f;
  product_wordmark(ui, app, 22.0f, reserve);
  if (is_new) badge(ui, tr("New"), rgb_colour(palette.dark ? app.light : app.dark));
}

}  // namespace tolvane::ui
