#pragma once
// Which apps the library lists and in which order: the filter repair, the filter and search tests,
// and the visible-id list handed to the library body each frame.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/app/app_state.h"
#include "ui/app/launcher_app.h"
#include "ui/app/library_facts.h"
#include "ui/views/library/sorting_model.h"

namespace tolvane::ui {

// The Hidden filter with nothing hidden falls back to All.
void repair_filter(Settings& settings);

// The chip filter's test: only Hidden holds hidden apps.
bool passes_filter(Filter filter, bool hidden, AppState state);

// The search text as the library compares it: trimmed of white space and in lower case.
std::string library_query(std::string_view search);

// An empty query finds every app; otherwise the lower-cased name or category must hold it.
bool matches_library_query(const model::ProfileApp& app, std::string_view query);

// One step over the rows that pass the filter and the query, in row order.
struct VisibleRows {
  const LauncherApp& app;
  std::string query;     // from library_query
  std::size_t next = 0;  // index in apps of the next row to test
};
std::optional<IndexedRow> next_visible_row(VisibleRows& rows);

// The visible ids of a catalog profile: the search's results narrowed to the navigation key.
std::vector<std::string> navigation_app_ids(const LauncherApp& app, std::string_view key);

// The ids the library shows this frame, in display order: the navigation key and the search under
// a catalog profile; else the filter, the search and a stable sort by the sort settings.
std::vector<std::string> visible_app_ids(const LauncherApp& app);
// The same under a catalog profile, taken from facts of the app's current state.
std::shared_ptr<const std::vector<std::string>> visible_app_ids(const LauncherApp& app, const LibraryFacts& facts);

}  // namespace tolvane::ui
