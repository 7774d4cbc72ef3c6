#pragma once
// The navigation pane's rows: all apps, installed, updates, new, one row per catalog category and
// the hidden apps, each with the number of matching apps and whether it asks for attention; the
// apps of one key in catalog order; and which apps are new to the user.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ui/app/app_row.h"
#include "ui/app/launcher_app.h"
#include "ui/app/library_facts.h"

namespace tolvane::ui {

// The prefix of a category row's key; the group key follows it.
inline constexpr std::string_view kCategoryKeyPrefix = "category:";

// An app's category: the group key and the label shown. A catalog product's English category is
// the key, shown in Arabic while the language is Arabic; otherwise the profile's category text.
std::pair<std::string, std::string> navigation_group(std::string_view app_id, std::string_view category);

// True once the seen set was first filled and it lacks the app's seen key.
bool is_unseen_app(const LauncherApp& app, std::string_view app_id);
// The same for a seen key the caller built from what it holds.
bool is_unseen_key(const LauncherApp& app, const std::string& key);

// True when the row belongs to the navigation key; no key but "hidden" holds a hidden app.
bool app_in_category(const LauncherApp& app, const AppRow& row, std::string_view key);

// The ids of the rows that are in `matching` and belong to the key, by catalog order and then by
// row position; apps without a catalog product come last.
std::vector<std::string> apps_in_category(const LauncherApp& app, std::string_view key,
                                          const std::vector<std::string>& matching);

// apps_in_category over the facts' rows and the ids their query matched; the last key's answer is
// kept with the facts.
std::shared_ptr<const std::vector<std::string>> apps_in_category(const LibraryFacts& facts, std::string_view key);

// The pane's rows, counted over the apps the search query matches; worked out afresh.
std::vector<NavigationRow> navigation_categories(const LauncherApp& app);

// The facts of the app's current state: those kept in `app.library_facts` while the state they
// were made for lasts, else new ones, which the cache then keeps. Holding the pointer keeps them
// valid through a frame in which the state changes.
std::shared_ptr<const LibraryFacts> library_facts(const LauncherApp& app);

// The position of the row with the selected key; 0 when no row has it.
std::size_t selected_navigation_index(const std::vector<NavigationRow>& rows, std::string_view selected);

// The key an arrow key selects: `step` rows on from the selected one, held at either end; none
// when there are no rows.
std::optional<std::string> stepped_navigation_key(const std::vector<NavigationRow>& rows, std::string_view selected,
                                                  int step);

// A separator line goes before the first category row (index 4) and before "Hidden".
bool separator_before_row(std::size_t index, const NavigationRow& row);

// How a row's label is drawn: strong while it asks for attention, weak while it counts no app.
struct NavigationLabelTone {
  bool strong = false;
  bool weak = false;
};
NavigationLabelTone navigation_label_tone(const NavigationRow& row);

// The width of a row's selectable button: what is left beside the count, at least 70.
float navigation_button_width(float remaining_width);

}  // namespace tolvane::ui
