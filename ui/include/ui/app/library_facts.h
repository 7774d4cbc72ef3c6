#pragma once
// What the navigation pane and the library read of every app, worked out once for one state of
// the apps, the settings they depend on and the language, and the search query's matches over
// them, kept while that state lasts so that every view of a frame (and of the frames after it)
// borrows the same copy.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ui/app/app_row.h"
#include "ui/app/app_state.h"

namespace tolvane::model {
struct BrandProfile;
}

namespace tolvane::ui {

struct NavigationRow {
  std::string key;        // "all", "installed", "updates", "new", "hidden" or "category:" and a group key
  std::string label;      // translated
  std::string icon;       // one symbol before the label; empty for category rows
  std::size_t count = 0;  // apps of this key among those the search matches
  bool marked = false;    // the row asks for attention

  friend bool operator==(const NavigationRow&, const NavigationRow&) = default;
};

// What the navigation keys ask of one app row.
struct RowFacts {
  std::size_t position = 0;  // in the app list
  std::string id;            // the row's, kept beside its facts so that listing the rows reads no other memory
  std::int32_t catalog_order = std::numeric_limits<std::int32_t>::max();  // last without a product
  std::string group_key;
  std::size_t group = 0;  // the place of its group in LibraryRows::groups, when those were gathered
  bool hidden = false;
  bool unseen = false;
  AppState state = AppState::Checking;
};

// What the library knows of every row whatever the query: each row's facts and the category
// groups they fall in, worked out again only when the rows or what they depend on change.
struct LibraryRows {
  std::vector<RowFacts> rows;                               // one per app row, in row order
  std::vector<std::pair<std::string, std::string>> groups;  // group key and label, ascending byte order of the key
  std::vector<std::size_t> listing_order;                   // row positions by catalog order, then by position
  bool any_hidden = false;
};

// The facts of the rows, the pane's rows counted over the apps the query matches, and those matches.
struct LibraryFacts {
  LibraryFacts() = default;
  LibraryFacts(const LibraryFacts&) = delete;
  LibraryFacts& operator=(const LibraryFacts&) = delete;

  std::shared_ptr<const LibraryRows> all;  // shared by the facts of every query over the same rows
  std::vector<NavigationRow> categories;
  // By row position, 1 where the row is the first of the id of an app the search query finds.
  std::vector<unsigned char> matched;
  // The ids of the navigation key listed last, kept for the frames that list it again.
  mutable std::string listed_key;
  mutable std::shared_ptr<const std::vector<std::string>> listed;
};

// The state a LibraryRows was made for. Rows are followed through the list's buffer, its length
// and the generation the frame logic moves on whenever it applies backend events. The hidden set is
// kept whole. The seen set, which holds an entry per app and is asked about several times a frame,
// is followed through its size and its first and last keys: the launcher only ever inserts into
// it, and every insertion or removal changes its size.
struct LibraryFactsKey {
  const model::BrandProfile* profile = nullptr;
  const AppRow* rows = nullptr;
  std::size_t row_count = 0;
  std::uint64_t rows_generation = 0;
  std::uint8_t platform_os = 0;
  std::uint8_t platform_arch = 0;
  bool installs_supported = false;
  std::string language;
  std::set<std::string> hidden;
  std::size_t seen_count = 0;
  std::string first_seen;
  std::string last_seen;
  bool seen_initialized = false;
};

// The facts last made, with the state and the query they were made for; empty until the first
// look-up. A new query over the same state keeps the rows' part and counts the matches again.
struct LibraryFactsCache {
  LibraryFactsKey key;
  std::string query;
  std::shared_ptr<const LibraryFacts> facts;
};

}  // namespace tolvane::ui
