#include "ui/views/menu_bar/menu_bar_model.h"

#include <utility>

#include "model/brand_profile.h"
#include "model/json.h"
#include "model/profile_lookup.h"

namespace tolvane::ui {

std::optional<std::string> release_notes_app(const LauncherApp& app) {
  if (!app.details_app) return std::nullopt;
  const AppRow* row = find_app_row(app.apps, *app.details_app);
  if (row == nullptr || known_release(*row) == nullptr) return std::nullopt;
  return row->id();
}

const std::vector<MenuChoice<std::string_view>>& language_choices() {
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

}  // namespace tolvane::ui
