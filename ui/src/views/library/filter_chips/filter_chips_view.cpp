/*
 * Draws the row above the app list: the filter segments, then the update button, search field and
 * sort box. filter_chips is the entry point; it stores a newly chosen filter and then hands the
 * rest of the row to library_toolbar, which reaches sort_menu through sort_combo. The widgets edit
 * app.settings and app.search_query directly, and library_view computes the visible ids after this
 * row, so a filter change shows in the same frame.
 */
#include "ui/views/library/filter_chips_view.h"

#include <algorithm>
#include <string>
#include <vector>

#include "../line_label.h"
#include "ui/i18n/translation_catalog.h"
#include "ui/text/text_engine.h"
#include "ui/toolkit/gui.h"
#include "ui/views/library/filter_chips_model.h"
#include "ui/views/library/sorting_model.h"
#include "ui/widgets/buttons.h"
#include "ui/widgets/segmented_control.h"
#include "ui/widgets/segmented_control_model.h"
#include "ui/widgets/text.h"

namespace tolvane::ui {
namespace {

bool arabic() { return current_language().code == "ar"; }

// The order of the menu entries. A key left out here could not be picked from the menu; reordering
// is harmless to the item ids, which use the enum value and not the position.
constexpr SortKey kSortKeys[] = {SortKey::Suite,     SortKey::Name,   SortKey::Status,
                                 SortKey::Installed, SortKey::Latest, SortKey::Released};

// A 140 pt box with the current key's label; a click opens the menu under it.
void sort_combo(Ui& ui, Settings& settings, const Palette& palette) {
  const Response box = ui.allocate("sort", {140.0f, kButtonHeight}, Sense::Click);
  ui.fill_rect(box.rect, box.hovered ? palette.sunken : palette.background);
  ui.stroke_rect(box.rect, {1.0f, palette.border});
  const std::string_view label = sort_key_label(settings.sort);
  const bool rtl = arabic();
  const bidi::FontId font{13.0f, "proportional"};
  const Vec2 size = line_size(ui, label, font, 0.0f, rtl);
  // x is the left edge of the text in both directions, so right-to-left has to subtract the text
  // width. For a box from 0 to 140 and a 50 wide label, x is 80 right-to-left and 10 otherwise.
  const float x = rtl ? box.rect.right - 10.0f - size.x : box.rect.left + 10.0f;
  // The box width is fixed while the label is translated, so a long label is clipped here instead
  // of painting over its neighbours.
  ui.clip_scope(box.rect, [&](Ui& clipped) {
    paint_line(clipped, {x, box.rect.centre().y - size.y / 2}, label, font, 0.0f, palette.text_strong, rtl);
  });
  // The arrow sits at the end opposite the label's start, so it changes sides with the text
  // direction.
  const float ax = rtl ? box.rect.left + 14.0f : box.rect.right - 14.0f;
  const float mid = box.rect.centre().y;
  ui.fill_triangle({ax - 3.5f, mid - 2.0f}, {ax + 3.5f, mid - 2.0f}, {ax, mid + 3.0f}, palette.text_muted);
  WidgetRecord record;
  record.id = "sort";
  record.text = std::string(label);
  record.role = WidgetRole::Button;
  ui.record(box, std::move(record));
  ui.popup_menu("sort-menu", box, false, arabic(), [&](Ui& popup) { sort_menu(popup, settings); });
}

}  // namespace

void sort_menu(Ui& ui, Settings& settings) {
  const Palette& palette = palette_for(ui.dark());
  for (const SortKey key : kSortKeys) {
    const std::string_view label = sort_key_label(key);
    const bool selected = key == settings.sort;
    const bool rtl = arabic();
    const bidi::FontId font{13.0f, "proportional"};
    const Vec2 size = line_size(ui, label, font, 0.0f, rtl);
    // Known by its key: the label is translated.
    const Response item = ui.keyed("sort-" + std::to_string(static_cast<int>(key)), [&](Ui& k) {
      // The width grows with the label plus 12 on each side, but not below 160: a 150 wide label
      // gives 174, a 100 wide one gives 160.
      return k.allocate(label, {std::max(160.0f, size.x + 24.0f), 26.0f}, Sense::Click);
    });
    // Hovered and selected items share this fill; the text colour below is what sets the selected
    // one apart.
    if (item.hovered || selected) ui.fill_rect(item.rect, palette.sunken);
    const float x = rtl ? item.rect.right - 12.0f - size.x : item.rect.left + 12.0f;
    paint_line(ui, {x, item.rect.centre().y - size.y / 2}, label, font, 0.0f,
               selected ? palette.contrast : palette.text_strong, rtl);
    WidgetRecord record;
    record.id = std::string(label);
    record.text = std::string(label);
    record.role = WidgetRole::SelectableItem;
    record.selected = selected;
    ui.record(item, std::move(record));
    if (item.clicked) {
      // Sets the direction as well as the key, so picking the current key again returns it to its
      // default direction instead of reversing it.
      choose_sort_key(settings, key);
      ui.close_menu();
    }
  }
}

void library_toolbar(Ui& ui, LauncherApp& app, std::size_t update_count) {
  const Palette& palette = palette_for(ui.dark());
  if (app.installs_supported && update_count > 0) {
    // Known by what it does: its text counts the updates.
    if (ui.keyed("update-all", [&](Ui& k) {
            return text_button(k, library_update_all_label(update_count), ButtonKind::Filled, 0.0f);
          }).clicked) {
      // The ids are gathered at the click, not taken from update_count, so rows already in
      // progress or blocked get no request. Each id is submitted as its own Install.
      for (const std::string& id : update_all_ids(app)) app.backend->submit(native::request::Install{id, app.profile});
    }
    ui.add_space({4.0f, 0.0f});
  }
  TextFieldOptions search;
  search.width = 200.0f;
  search.height = kButtonHeight;
  search.margin_x = 10.0f;
  search.hint = tr("Search apps");
  search.rtl = arabic();
  ui.text_field("library-search", app.search_query, search);
  // The sort box and its caption belong to the grid view; other views end the toolbar here.
  if (app.settings.view != ViewMode::Grid) return;
  sort_combo(ui, app.settings, palette);
  const std::string_view caption = tr("Sort");
  const float caption_width = text_galley(ui.gui(), caption, 11.0f, "mono", 1.65f, palette.text_faint).size().x;
  // Checked after the sort box has taken its space, so available_width is what is really left. In
  // a narrow window the caption is dropped and the box stays.
  if (sort_caption_fits(ui.available_width(), caption_width, ui.style().spacing.item_spacing.x)) {
    mono_label(ui, caption, palette.text_faint);
  }
}

void filter_chips(Ui& ui, LauncherApp& app) {
  const std::size_t update_count = library_update_count(app);
  const bool rtl = arabic();
  std::vector<SegmentItem> items;
  for (const FilterChip& chip : filter_chip_list(app)) {
    const std::optional<Colour> count_colour =
        chip.warning_count ? std::optional<Colour>(palette_for(ui.dark()).warning) : std::nullopt;
    items.push_back({static_cast<std::uint8_t>(chip.value), chip.label, chip.hover_text, chip.count, count_colour});
  }
  // Changes the drawing order only. The selection travels as the filter's enum value, not as an
  // index, so it still names the same chip after the reversal.
  if (rtl) std::reverse(items.begin(), items.end());
  auto selection = static_cast<std::uint8_t>(app.settings.filter);
  bool changed = false;
  std::vector<Rect> rects;
  segmented_control(ui, tr("Filter"), items, selection, standard_segment_colours(palette_for(ui.dark())), changed,
                    rects);
  if (changed) app.settings.filter = static_cast<Filter>(selection);
  // Needs the rectangles that segmented_control has just filled in, so it has to follow that call.
  frame_segments(ui, rects, rtl);
  // The direction is the opposite of the one library_view gives the surrounding row, so the
  // toolbar is laid out from the far end back towards the chips.
  ui.row(!rtl, [&](Ui& end) { library_toolbar(end, app, update_count); });
}

}  // namespace tolvane::ui
