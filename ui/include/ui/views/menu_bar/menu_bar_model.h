#pragma once
// What the menus decide without drawing: which app the release-notes entry opens, the launcher's
// product page in the interface language, the machine report text, and the entries of the View
// submenus.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "feed/machine_profile.h"
#include "ui/app/launcher_app.h"
#include "ui/details/details_drawer_model.h"
#include "ui/toolkit/geometry.h"

namespace tolvane::ui {

// The app whose details drawer is open, when it is in the app list and its last check found a
// release; none otherwise.
std::optional<std::string> release_notes_app(const LauncherApp& app);

// One entry of a View submenu: the English text (or the shown text for the language names) and
// the value it stores.
template <typename Value>
struct MenuChoice {
  std::string_view text;
  Value value;
};

// "English" -> "en", "العربية" -> "ar"; the names are never translated.
const std::vector<MenuChoice<std::string_view>>& language_choices();
// "System", "Light", "Dark".
const std::vector<MenuChoice<ThemeChoice>>& theme_choices();
// "Grid", "List" (the table view).
const std::vector<MenuChoice<ViewMode>>& layout_choices();

// A menu entry with its keyboard shortcut, one bar: the entry's text at the start edge, the
// shortcut at the end edge, never closer than kShortcutGap, each centred on the bar's height.
inline constexpr float kShortcutGap = 24.0f;
struct ShortcutEntryLayout {
  Rect text;
  Rect shortcut;
};
// The bar's width for a text and a shortcut of these widths, `padding` inside each end.
float shortcut_entry_width(float text_width, float shortcut_width, float padding);
// Where the two go in `bar`; right to left the text sits at the right end, the shortcut at the left.
ShortcutEntryLayout shortcut_entry_layout(const Rect& bar, Vec2 text_size, Vec2 shortcut_size, float padding, bool rtl);

}  // namespace tolvane::ui
