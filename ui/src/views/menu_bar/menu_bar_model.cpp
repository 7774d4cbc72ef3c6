/*
 * Supplies the menu bar with what needs no drawing: the app whose release notes can be opened, the
 * fixed choices of language, theme and layout, and the placing of a text and its shortcut in one
 * bar. shortcut_entry_width gives the smallest bar in which shortcut_entry_layout can keep both
 * the gap and the padding.
 */
#include "ui/views/menu_bar/menu_bar_model.h"

#include <algorithm>
#include <utility>

#include "model/brand_profile.h"
#include "model/json.h"
#include "model/profile_lookup.h"

namespace tolvane::ui {

std::optional<std::string> release_notes_app(const LauncherApp& app) {
  if (!app.details_app) return std::nullopt;
  const AppRow* row = find_app_row(app.apps, *app.details_app);
  // The details view may name an app that has no row or no known release; the result is then
  // empty, which disables the entry in the Help menu.
  if (row == nullptr || known_release(*row) == nullptr) return std::nullopt;
  return row->id();
}

const std::vector<MenuChoice<std::string_view>>& language_choices() {
  // Each language is named in its own script, and the menu shows that name untranslated; the value
  // is the code stored in the settings.
  static const std::vector<MenuChoice<std::string_view>> choices{{"English", "en"},
                                                                 {"\u0627\u0644\u0639\u0631\u0628\u064A\u0629", "ar"}};
  return choices;
}

const std::vector<MenuChoice<ThemeChoice>>& theme_choices() {
  static const std::vector<MenuChoice<ThemeChoice>> choices{
      {"System", ThemeChoice::System}, {"Light", ThemeChoice::Light}, {"Dark", ThemeChoice::Dark}};
  return choices;
}

const std::vector<MenuChoice<ViewMode>>& layout_choices() {
  static const std::vector<MenuChoice<ViewMode>> choices{{"Grid", ViewMode::Grid}, {"List", ViewMode::Table}};
  return choices;
}

float shortcut_entry_width(float text_width, float shortcut_width, float padding) {
  return padding + text_width + kShortcutGap + shortcut_width + padding;
}

ShortcutEntryLayout shortcut_entry_layout(const Rect& bar, Vec2 text_size, Vec2 shortcut_size, float padding,
                                          bool rtl) {
  const float middle = bar.centre().y;
  const float text_top = middle - text_size.y / 2;
  const float shortcut_top = middle - shortcut_size.y / 2;
  const float start = rtl ? bar.right - padding - text_size.x : bar.left + padding;
  // The shortcut keeps to the end edge, but never comes nearer the text than the gap.
  float shortcut = rtl ? bar.left + padding : bar.right - padding - shortcut_size.x;
  // In a bar from 0 to 100 with padding 8, a text of 60 ends at 68 and a shortcut of 30 would
  // start at 62. It is moved to 68 plus the gap, past the end edge, rather than drawn over the
  // text.
  shortcut = rtl ? std::min(shortcut, start - kShortcutGap - shortcut_size.x)
                 : std::max(shortcut, start + text_size.x + kShortcutGap);
  return {Rect::from_min_size({start, text_top}, text_size),
          Rect::from_min_size({shortcut, shortcut_top}, shortcut_size)};
}

}  // namespace tolvane::ui
