/*
 * Builds the rows of the navigation pane, their counts and the app ids that a row lists. Facts
 * about every library row are gathered first, then the search matches are laid over them as one
 * byte per row, and counts and lists are both read from that pair. library_facts keeps the result
 * in the app and redoes only the matching and counting when just the query changed. CategoryTest
 * decides what a key lists and count_categories applies the same rules to the counts, so a change
 * to one has to be made in both.
 */
#include "ui/kes_navigation/navigation_model.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <tuple>
#include <unordered_map>

#include "model/brand_profile.h"
#include "ui/app/app_search.h"
#include "ui/app/app_state.h"
#include "ui/app/seen_key.h"
#include "ui/i18n/translation_catalog.h"

namespace tolvane::ui {
namespace {

bool arabic_language() {
  const std::string_view code = current_language().code;
  return code.size() >= 2 && code.substr(0, 2) == "ar";
}

// The row's facts; `group_label`, when given, receives the label navigation_group gives its group.
RowFacts row_facts(const LauncherApp& app, const AppRow& row, std::size_t position, std::string* group_label) {
  RowFacts facts;
  facts.position = position;
  facts.id = row.id();
  const bool in_catalog = model::visit_repository_product(row.id(), [&](const model::RepositoryProduct& product) {
    facts.catalog_order = product.order;
    // The English name is the group's key whatever the language; only the label changes with it.
    facts.group_key = product.category.en;
    facts.unseen = is_unseen_key(app, seen_key(&product, row.id()));
    if (group_label) *group_label = arabic_language() ? product.category.ar : std::string(tr(product.category.en));
  });
  if (!in_catalog) {
    facts.group_key = row.app->category;
    facts.unseen = is_unseen_key(app, seen_key(nullptr, row.id()));
    if (group_label) *group_label = std::string(tr(row.app->category));
  }
  facts.hidden = app.settings.hidden.count(row.id()) != 0;
  facts.state = app_state(row, app.platform_os, app.platform_arch, app.installs_supported);
  return facts;
}

// What a navigation key asks of a row, read from the key once for all the rows it is asked of.
class CategoryTest {
 public:
  // group_ is a view into key, so the text behind key has to outlive the test. A key that matches
  // none of these leaves the kind at Any, which is how "all" works.
  explicit CategoryTest(std::string_view key) {
    if (key == "hidden") {
      kind_ = Kind::Hidden;
    } else if (key == "new") {
      kind_ = Kind::New;
    } else if (key == "updates") {
      kind_ = Kind::Updates;
    } else if (key == "installed") {
      kind_ = Kind::Installed;
    } else if (key.substr(0, kCategoryKeyPrefix.size()) == kCategoryKeyPrefix) {
      kind_ = Kind::Group;
      group_ = key.substr(kCategoryKeyPrefix.size());
    }
  }

  bool holds(const RowFacts& facts) const {
    // Hidden is settled first: a hidden row belongs to the hidden view alone, even when it is
    // installed or unseen.
    if (kind_ == Kind::Hidden) return facts.hidden;
    if (facts.hidden) return false;
    switch (kind_) {
      case Kind::New:
        return facts.unseen;
      case Kind::Updates:
        return facts.state == AppState::UpdateAvailable;
      case Kind::Installed:
        return is_installed_state(facts.state);
      case Kind::Group:
        return facts.group_key == group_;
      default:
        return true;
    }
  }

 private:
  enum class Kind { Any, Hidden, New, Updates, Installed, Group };
  Kind kind_ = Kind::Any;
  std::string_view group_;
};

bool facts_in_category(const RowFacts& facts, std::string_view key) { return CategoryTest(key).holds(facts); }

std::vector<std::string> ids_in_key(const LibraryRows& all, std::string_view key,
                                    const std::vector<unsigned char>& matched) {
  const CategoryTest in_key(key);
  std::vector<std::string> ids;
  ids.reserve(static_cast<std::size_t>(std::count(matched.begin(), matched.end(), 1)));
  for (const std::size_t position : all.listing_order) {
    if (matched[position] && in_key.holds(all.rows[position])) ids.push_back(all.rows[position].id);
  }
  return ids;
}

// Every row's facts and the groups they fall in; `with_groups` adds the groups and their labels.
std::shared_ptr<LibraryRows> make_library_rows(const LauncherApp& app, bool with_groups) {
  auto all = std::make_shared<LibraryRows>();
  all->rows.reserve(app.apps.size());
  std::map<std::string, std::string> groups;  // ascending byte order of the group key
  std::string label;
  for (std::size_t i = 0; i < app.apps.size(); ++i) {
    RowFacts facts = row_facts(app, app.apps[i], i, with_groups ? &label : nullptr);
    all->any_hidden = all->any_hidden || facts.hidden;
    if (with_groups && groups.find(facts.group_key) == groups.end()) groups.emplace(facts.group_key, label);
    all->rows.push_back(std::move(facts));
  }
  all->listing_order.resize(all->rows.size());
  for (std::size_t i = 0; i < all->listing_order.size(); ++i) all->listing_order[i] = i;
  std::sort(all->listing_order.begin(), all->listing_order.end(), [&](std::size_t a, std::size_t b) {
    // The position breaks ties, since std::sort does not keep equal elements in order. Rows 0, 1
    // and 2 with catalog orders 5, 2 and 5 are listed as 1, 0, 2.
    return std::tie(all->rows[a].catalog_order, a) < std::tie(all->rows[b].catalog_order, b);
  });
  if (with_groups) {
    const model::BrandProfile& profile = *app.profile;
    // The launcher's own group is listed even when no row falls in it; insert leaves a group that
    // is already there as it is.
    if (!profile.launcher.id.empty()) groups.insert(navigation_group(profile.launcher.id, profile.launcher.category));
    all->groups.assign(std::make_move_iterator(groups.begin()), std::make_move_iterator(groups.end()));
    std::unordered_map<std::string_view, std::size_t> group_places;
    group_places.reserve(all->groups.size());
    for (std::size_t i = 0; i < all->groups.size(); ++i) group_places.emplace(all->groups[i].first, i);
    // The lookup cannot miss, because the first loop put each row's key in groups. The place found
    // is what count_categories adds to kFirstGroup.
    for (RowFacts& facts : all->rows) facts.group = group_places.at(facts.group_key);
  }
  return all;
}

// The pane's rows with their counts, from one pass over the rows' facts.
std::vector<NavigationRow> count_categories(const LauncherApp& app, const LibraryRows& all,
                                            const std::vector<unsigned char>& matched) {
  std::vector<NavigationRow> rows = {
      {"all", std::string(tr("All apps")), "\u25A6", 0, false},
      {"installed", std::string(tr("Installed")), "\u2713", 0, false},
      {"updates", std::string(tr("Updates available")), "\u21BB", 0, false},
      {"new", std::string(tr("New")), "\u2726", 0, false},
  };
  constexpr std::size_t kAll = 0, kInstalled = 1, kUpdates = 2, kNew = 3;

  // The four fixed rows take 0 to 3, so a group's index plus 4 is its row in the pane: group 2 is
  // row 6. A new fixed row has to move this number and the 4 in separator_before_row.
  constexpr std::size_t kFirstGroup = 4;
  for (const auto& [key, label] : all.groups) {
    // The prefix keeps a category that is itself called "new" or "hidden" apart from the fixed
    // keys.
    rows.push_back({std::string(kCategoryKeyPrefix) + key, label, "", 0, false});
  }

  // When nothing is hidden this index is past the end, but then no facts are hidden either and it
  // goes unused.
  const std::size_t hidden_row = rows.size();
  if (all.any_hidden) rows.push_back({"hidden", std::string(tr("Hidden")), "\u25CC", 0, false});

  const auto add = [&](std::size_t index, const RowFacts& facts) {
    ++rows[index].count;
    rows[index].marked = rows[index].marked || facts.unseen;
  };
  // Only the matched rows' facts are read: a keystroke's count passes over the others' bytes alone.
  for (std::size_t position = 0; position < matched.size() && position < all.rows.size(); ++position) {
    if (!matched[position]) continue;
    const RowFacts& facts = all.rows[position];
    if (facts.hidden) {
      add(hidden_row, facts);
      continue;
    }
    // One app can count in several rows: a visible, unseen app in group 2 that is neither
    // installed nor due an update adds one to rows 0, 3 and 6.
    add(kAll, facts);
    if (is_installed_state(facts.state)) add(kInstalled, facts);
    if (facts.state == AppState::UpdateAvailable) add(kUpdates, facts);
    if (facts.unseen) add(kNew, facts);
    add(kFirstGroup + facts.group, facts);
  }
  for (NavigationRow& row : rows) {
    row.marked = row.key == "updates" ? row.count != 0 : app.settings.kesmark.seen_initialized && row.marked;
  }
  return rows;
}

// By row position, 1 at the first row of each of the ids: the rows the frame logic and the views
// act on are the first of each id, so are the matches. The search tells where each of its ids
// stands in the profile, which is where its row usually is.
std::vector<unsigned char> rows_of_ids(const LauncherApp& app, const std::vector<std::string>& ids) {
  const std::span<const std::size_t> places = app.app_search.profile_places(ids);
  std::vector<unsigned char> marked(app.apps.size(), 0);
  for (std::size_t i = 0; i < ids.size(); ++i) {
    const AppRow* row =
        places.empty() ? app.row_index.find(app.apps, ids[i]) : app.row_index.find(app.apps, ids[i], places[i]);
    // The row found has to lie in app.apps, since its distance from the start is its position. A
    // repeated id just sets the same byte again.
    if (row) marked[row - app.apps.data()] = 1;
  }
  return marked;
}

// The same for the apps the search matched. Their places index the profile searched, whose entries
// the rows usually hold; rows of another profile are found by id.
std::vector<unsigned char> rows_of_matches(const LauncherApp& app, const AppSearch::Matches& matches) {
  const std::vector<model::ProfileApp>& entries = matches.profile->apps;
  std::vector<unsigned char> marked(app.apps.size(), 0);
  for (const std::size_t place : matches.places) {
    if (const AppRow* row = app.row_index.find(app.apps, entries[place], place)) marked[row - app.apps.data()] = 1;
  }
  return marked;
}

// Pairs the rows with one set of matches. The rows are shared, not copied, so a new query can
// reuse them. Categories need rows made with groups, as the counts index by group.
std::shared_ptr<LibraryFacts> make_library_facts(const LauncherApp& app, std::shared_ptr<const LibraryRows> all,
                                                 std::vector<unsigned char> matched, bool with_categories) {
  auto facts = std::make_shared<LibraryFacts>();
  facts->all = std::move(all);
  facts->matched = std::move(matched);
  if (with_categories) facts->categories = count_categories(app, *facts->all, facts->matched);
  return facts;
}

// Tells whether the cached rows may be used again. A new input to row_facts needs a field in the
// key and a comparison here, or a change in it would leave old facts in the pane.
bool made_for(const LibraryFactsKey& key, const LauncherApp& app, const model::BrandProfile& profile,
              std::string_view language) {
  const KesSettings& kes = app.settings.kesmark;
  // Addresses and counts can stay the same when rows are changed in place, so the generation is
  // compared too. The first and last seen keys are read only from a set that is not empty.
  return key.profile == &profile && key.rows == app.apps.data() && key.row_count == app.apps.size() &&
         key.rows_generation == app.rows_generation && key.platform_os == app.platform_os &&
         key.platform_arch == app.platform_arch && key.installs_supported == app.installs_supported &&
         key.seen_initialized == kes.seen_initialized && key.language == language &&
         key.hidden == app.settings.hidden && key.seen_count == kes.seen_apps.size() &&
         (kes.seen_apps.empty() ||
          (key.first_seen == *kes.seen_apps.begin() && key.last_seen == *kes.seen_apps.rbegin()));
}

}  // namespace

// Gives the group's key, then its label. The key has to be formed as in row_facts, or the
// launcher's group would stand beside the rows' group of the same category rather than join it.
std::pair<std::string, std::string> navigation_group(std::string_view app_id, std::string_view category) {
  const bool arabic = arabic_language();
  std::pair<std::string, std::string> group;
  if (model::visit_repository_product(app_id, [&](const model::RepositoryProduct& product) {
        // The catalog names its category in English and Arabic; the other languages translate the English.
        group = {product.category.en, arabic ? product.category.ar : std::string(tr(product.category.en))};
      })) {
    return group;
  }
  return {std::string(category), std::string(tr(category))};
}

bool is_unseen_app(const LauncherApp& app, std::string_view app_id) { return is_unseen_key(app, seen_key(app_id)); }

bool is_unseen_key(const LauncherApp& app, const std::string& key) {
  const KesSettings& kes = app.settings.kesmark;
  // Until seen_initialized is set nothing counts as unseen, so an empty set does not make the
  // whole library new.
  return kes.seen_initialized && kes.seen_apps.count(key) == 0;
}

bool app_in_category(const LauncherApp& app, const AppRow& row, std::string_view key) {
  return facts_in_category(row_facts(app, row, 0, nullptr), key);
}

std::vector<std::string> apps_in_category(const LauncherApp& app, std::string_view key,
                                          const std::vector<std::string>& matching) {
  if (app.apps.empty() || matching.empty()) return {};
  const std::shared_ptr<const LibraryFacts> facts =
      make_library_facts(app, make_library_rows(app, false), rows_of_ids(app, matching), false);
  return ids_in_key(*facts->all, key, facts->matched);
}

std::shared_ptr<const std::vector<std::string>> apps_in_category(const LibraryFacts& facts, std::string_view key) {
  // The list for the last key asked is kept in the facts, so repeated calls for one view return
  // the same vector. A new query or new rows make new facts, which start without a list.
  if (!facts.listed || facts.listed_key != key) {
    facts.listed = std::make_shared<const std::vector<std::string>>(ids_in_key(*facts.all, key, facts.matched));
    facts.listed_key = std::string(key);
  }
  return facts.listed;
}

std::vector<NavigationRow> navigation_categories(const LauncherApp& app) {
  return make_library_facts(app, make_library_rows(app, true),
                            rows_of_matches(app, *app.app_search.shared_matches(app.profile, app.search_query)), true)
      ->categories;
}

std::shared_ptr<const LibraryFacts> library_facts(const LauncherApp& app) {
  LibraryFactsCache& cache = app.library_facts;
  const model::BrandProfile& profile = *app.profile;
  const std::string_view language = current_language().code;
  const bool rows_hold = cache.facts && made_for(cache.key, app, profile, language);
  if (rows_hold && cache.query == app.search_query) return cache.facts;
  // The rows' facts do not depend on the query: a keystroke only matches and counts again.
  std::shared_ptr<const LibraryRows> all = rows_hold ? cache.facts->all : make_library_rows(app, true);
  // Facts handed out earlier stay valid: their holders share them, and the cache only moves on to
  // a new object.
  cache.facts = make_library_facts(
      app, std::move(all), rows_of_matches(app, *app.app_search.shared_matches(app.profile, app.search_query)), true);
  cache.query = app.search_query;
  if (rows_hold) return cache.facts;
  const KesSettings& kes = app.settings.kesmark;
  const bool any_seen = !kes.seen_apps.empty();
  cache.key = {&profile,
               app.apps.data(),
               app.apps.size(),
               app.rows_generation,
               app.platform_os,
               app.platform_arch,
               app.installs_supported,
               std::string(language),
               app.settings.hidden,
               kes.seen_apps.size(),
               any_seen ? *kes.seen_apps.begin() : std::string(),
               any_seen ? *kes.seen_apps.rbegin() : std::string(),
               kes.seen_initialized};
  return cache.facts;
}

std::size_t selected_navigation_index(const std::vector<NavigationRow>& rows, std::string_view selected) {
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].key == selected) return i;
  }
  // An unknown key, such as a category that is gone, falls back to the first row. An empty list
  // gives 0 as well, so callers have to rule that out before indexing.
  return 0;
}

std::optional<std::string> stepped_navigation_key(const std::vector<NavigationRow>& rows, std::string_view selected,
                                                  int step) {
  if (rows.empty()) return std::nullopt;
  // Signed values let a step up from row 0 reach -1 before the clamp brings it back to 0. At the
  // other end, row 5 of 6 plus 1 is clamped to 5, so the selection stops at the ends and does not
  // wrap.
  const auto last = static_cast<std::ptrdiff_t>(rows.size() - 1);
  const auto current = static_cast<std::ptrdiff_t>(selected_navigation_index(rows, selected));
  return rows[static_cast<std::size_t>(std::clamp<std::ptrdiff_t>(current + step, 0, last))].key;
}

// Index 4 is the first group, or the hidden row when there are no groups; that row then meets both
// tests and still gets one separator.
bool separator_before_row(std::size_t index, const NavigationRow& row) { return index == 4 || row.key == "hidden"; }

NavigationLabelTone navigation_label_tone(const NavigationRow& row) { return {row.marked, row.count == 0}; }

// Leaves 42 points of the row outside the button but never makes the button narrower than 70: 260
// left gives 218, while 100 left gives 70 rather than 58.
float navigation_button_width(float remaining_width) { return std::max(remaining_width - 42.0f, 70.0f); }

}  // namespace tolvane::ui
