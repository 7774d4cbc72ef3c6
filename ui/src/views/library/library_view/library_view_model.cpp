/*
 * Decides which apps the library lists and in what order. Without a catalog override,
 * visible_app_ids pulls rows from next_visible_row, which applies the filter and the search text,
 * and then sorts them with compare_app_rows. With an override the ids come from apps_in_category
 * for the selected navigation key, and the filter and sort settings are not consulted here.
 */
#include "ui/views/library/library_view_model.h"

#include <algorithm>

#include "base/trim.h"
#include "model/brand_profile.h"
#include "model/case_mapping.h"
#include "ui/app/app_search.h"
#include "ui/kes_navigation/navigation_model.h"

namespace tolvane::ui {

// The Hidden chip exists only while something is hidden. Without this, unhiding the last app would
// leave a filter that matches nothing and has no chip to show it.
void repair_filter(Settings& settings) {
  if (settings.filter == Filter::Hidden && settings.hidden.empty()) settings.filter = Filter::All;
}

// A hidden app passes only Hidden, whatever its state. Installed and NotInstalled split the
// remaining apps between them with no overlap, while Updates looks for a single state.
bool passes_filter(Filter filter, bool hidden, AppState state) {
  switch (filter) {
    case Filter::All:
      return !hidden;
    case Filter::Installed:
      return !hidden && is_installed_state(state);
    case Filter::Updates:
      return !hidden && state == AppState::UpdateAvailable;
    case Filter::NotInstalled:
      return !hidden && !is_installed_state(state);
    case Filter::Hidden:
      return hidden;
  }
  return !hidden;
}

std::string library_query(std::string_view search) { return model::lower_case_full(trim_unicode_whitespace(search)); }

// Expects a query already prepared by library_query, since only the app's side is lower-cased
// here. The match may fall anywhere in the name or category: "ote" finds "Notes".
bool matches_library_query(const model::ProfileApp& app, std::string_view query) {
  if (query.empty()) return true;
  return model::lower_case_full(app.name).find(query) != std::string::npos ||
         model::lower_case_full(app.category).find(query) != std::string::npos;
}

std::optional<IndexedRow> next_visible_row(VisibleRows& rows) {
  const LauncherApp& app = rows.app;
  while (rows.next < app.apps.size()) {
    // Advances before the tests, so the next call resumes after this row whether or not it
    // matched. With three rows, the middle one hidden, and filter All with no search, the calls
    // give 0, 2 and then none. The returned pointer refers into app.apps, which must not change
    // while it is in use.
    const std::size_t index = rows.next++;
    const AppRow& row = app.apps[index];
    const bool hidden = app.settings.hidden.contains(row.id());
    const AppState state = app_state(row, app.platform_os, app.platform_arch, app.installs_supported);
    if (passes_filter(app.settings.filter, hidden, state) && matches_library_query(*row.app, rows.query)) {
      return IndexedRow{index, &row};
    }
  }
  return std::nullopt;
}

std::vector<std::string> navigation_app_ids(const LauncherApp& app, std::string_view key) {
  return apps_in_category(app, key, app.app_search.keywords(app.profile, app.search_query));
}

namespace {

std::vector<std::string> filtered_app_ids(const LauncherApp& app) {
  VisibleRows rows{app, library_query(app.search_query)};
  std::vector<IndexedRow> pairs;
  while (const auto next = next_visible_row(rows)) pairs.push_back(*next);
  const SortContext context{app.settings.sort, app.settings.sort_descending, app.platform_os, app.platform_arch,
                            app.installs_supported};
  std::stable_sort(pairs.begin(), pairs.end(),
                   [&](const IndexedRow& a, const IndexedRow& b) { return compare_app_rows(context, a, b); });
  std::vector<std::string> ids;
  ids.reserve(pairs.size());
  for (const IndexedRow& pair : pairs) ids.push_back(pair.second->id());
  return ids;
}

}  // namespace

std::vector<std::string> visible_app_ids(const LauncherApp& app) {
  if (app.profile->catalog_override) {
    return navigation_app_ids(app, app.settings.kesmark.selected_navigation);
  }
  return filtered_app_ids(app);
}

// Does not check for a catalog override itself; library_view picks this overload only when one is
// set.
std::shared_ptr<const std::vector<std::string>> visible_app_ids(const LauncherApp& app, const LibraryFacts& facts) {
  return apps_in_category(facts, app.settings.kesmark.selected_navigation);
}

}  // namespace tolvane::ui
