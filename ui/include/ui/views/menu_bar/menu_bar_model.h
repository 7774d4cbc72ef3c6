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

}  // namespace tolvane::ui
