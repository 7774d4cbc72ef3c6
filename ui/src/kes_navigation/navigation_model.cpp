#include "ui/kes_navigation/navigation_model.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <tuple>
#include <unordered_set>

#include "model/brand_profile.h"
#include "ui/app/app_search.h"
#include "ui/app/app_state.h"
#include "ui/app/seen_key.h"
#include "ui/i18n/catalog.h"

namespace tolvane::ui {
namespace {

// What the keys ask of one row, worked out once per frame instead of once per key.
struct RowFacts {
  const AppRow* row;
  std::size_t position;
  std::int32_t catalog_order;
  std::string group_key;
  bool hidden;
  bool unseen;
  AppState state;
};

RowFacts row_facts(const LauncherApp& app, const AppRow& row, std::size_t position) {
  RowFacts facts{&row, position, std::numeric_limits<std::int32_t>::max(), {}, false, false, AppState::Checking};
  const bool in_catalog = native::visit_repository_product(row.id(), [&](const native::RepositoryProduct& product) {
    facts.catalog_order = product.order;
    facts.group_key = product.category.en;
    facts.unseen = is_unseen_key(app, seen_key(&product, row.id()));
  });
  if (!in_catalog) {
    facts.group_key = row.app->category;
    facts.unseen = is_unseen_key(app, seen_key(nullptr, row.id()));
  }
  facts.hidden = app.settings.hidden.count(row.id()) != 0;
  facts.state = app_state(row, app.platform_os, app.platform_arch, app.installs_supported);
  return facts;
}

bool facts_in_category(const RowFacts& facts, std::string_view key) {
  if (key == "hidden") return facts.hidden;
  if (facts.hidden) return false;
  if (key == "new") return facts.unseen;
  if (key == "updates") return facts.state == AppState::UpdateAvailable;
  if (key == "installed") return is_installed_state(facts.state);
  if (key.substr(0, kCategoryKeyPrefix.size()) == kCategoryKeyPrefix) {
    return facts.group_key == key.substr(kCategoryKeyPrefix.size());
  }
  return true;
}

std::vector<const RowFacts*> facts_in_key(const std::vector<RowFacts>& all, std::string_view key,
                                          const std::unordered_set<std::string_view>& matching) {
  std::vector<const RowFacts*> chosen;
  if (matching.empty()) return chosen;
  for (const RowFacts& facts : all) {
    if (matching.count(facts.row->id()) != 0 && facts_in_category(facts, key)) chosen.push_back(&facts);
  }
  std::stable_sort(chosen.begin(), chosen.end(), [](const RowFacts* a, const RowFacts* b) {
    return std::tie(a->catalog_order, a->position) < std::tie(b->catalog_order, b->position);
  });
  return chosen;
}

std::vector<RowFacts> all_row_facts(const LauncherApp& app) {
  std::vector<RowFacts> all;
  all.reserve(app.apps.size());
  for (std::size_t i = 0; i < app.apps.size(); ++i) all.push_back(row_facts(app, app.apps[i], i));
  return all;
}

}  // namespace

std::pair<std::string, std::string> navigation_group(std::string_view app_id, std::string_view category) {
  const std::string_view code = current_language().code;
  const bool arabic = code.size() >= 2 && code.substr(0, 2) == "ar";
  std::pair<std::string, std::string> group;
  if (native::visit_repository_product(app_id, [&](const native::RepositoryProduct& product) {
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
  return kes.seen_initialized && kes.seen_apps.count(key) == 0;
}

bool app_in_category(const LauncherApp& app, const AppRow& row, std::string_view key) {
  return facts_in_category(row_facts(app, row, 0), key);
}

std::vector<std::string> apps_in_category(const LauncherApp& app, std::string_view key,
                                          const std::vector<std::string>& matching) {
  std::vector<std::string> ids;
  if (app.apps.empty() || matching.empty()) return ids;
  const std::unordered_set<std::string_view> wanted(matching.begin(), matching.end());
  const std::vector<RowFacts> all = all_row_facts(app);
  for (const RowFacts* facts : facts_in_key(all, key, wanted)) ids.push_back(facts->row->id());
  return ids;
}

std::vector<NavigationRow> navigation_categories(const LauncherApp& app) {
  const std::vector<std::string>& matching = app.app_search.keywords(app.search_query);
  std::vector<NavigationRow> rows = {
      {"all", std::string(tr("All apps")), "\u25A6", 0, false},
      {"installed", std::string(tr("Installed")), "\u2713", 0, false},
      {"updates", std::string(tr("Updates available")), "\u21BB", 0, false},
      {"new", std::string(tr("New")), "\u2726", 0, false},
  };

  std::map<std::string, std::string> groups;  // ascending byte order of the group key
  for (const AppRow& row : app.apps) groups.insert(navigation_group(row.id(), row.app->category));
  const native::BrandProfile& profile = native::active_profile();
  if (!profile.launcher.id.empty()) groups.insert(navigation_group(profile.launcher.id, profile.launcher.category));
  for (auto& [key, label] : groups) rows.push_back({std::string(kCategoryKeyPrefix) + key, std::move(label), "", 0, false});

  const bool any_hidden = std::any_of(app.apps.begin(), app.apps.end(),
                                      [&](const AppRow& row) { return app.settings.hidden.count(row.id()) != 0; });
  if (any_hidden) rows.push_back({"hidden", std::string(tr("Hidden")), "\u25CC", 0, false});

  const std::vector<RowFacts> all = all_row_facts(app);
  const std::unordered_set<std::string_view> wanted(matching.begin(), matching.end());
  for (NavigationRow& row : rows) {
    const std::vector<const RowFacts*> members = facts_in_key(all, row.key, wanted);
    row.count = members.size();
    if (row.key == "updates") {
      row.marked = row.count != 0;
    } else {
      row.marked = app.settings.kesmark.seen_initialized &&
                   std::any_of(members.begin(), members.end(), [](const RowFacts* facts) { return facts->unseen; });
    }
  }
  return rows;
}

std::size_t selected_navigation_index(const std::vector<NavigationRow>& rows, std::string_view selected) {
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].key == selected) return i;
  }
  return 0;
}

std::optional<std::string> stepped_navigation_key(const std::vector<NavigationRow>& rows, std::string_view selected,
                                                  int step) {
  if (rows.empty()) return std::nullopt;
  const auto last = static_cast<std::ptrdiff_t>(rows.size() - 1);
  const auto current = static_cast<std::ptrdiff_t>(selected_navigation_index(rows, selected));
  return rows[static_cast<std::size_t>(std::clamp<std::ptrdiff_t>(current + step, 0, last))].key;
}

bool separator_before_row(std::size_t index, const NavigationRow& row) { return index == 4 || row.key == "hidden"; }

NavigationLabelTone navigation_label_tone(const NavigationRow& row) { return {row.marked, row.count == 0}; }

float navigation_button_width(float remaining_width) { return std::max(remaining_width - 42.0f, 70.0f); }

}  // namespace tolvane::ui
