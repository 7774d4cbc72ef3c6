/*
 * Orders the library's rows and holds the rules for changing the sort key and direction.
 * compare_app_rows is the predicate for the list's sort: it builds a three-way result from the
 * helpers above it, applies the direction, and falls back to the row index. Menu picks go through
 * choose_sort_key; apply_sort_click also uses it for a new column but reverses the direction for
 * the current one. The header functions describe that same state to the user.
 */
#include "ui/views/library/sorting_model.h"

#include <compare>

#include "model/version.h"
#include "ui/app/app_state.h"
#include "ui/i18n/translation_catalog.h"

namespace tolvane::ui {
namespace {

// Lower ranks come first in ascending order, so updates lead and ComingSoon ends the list. A value
// outside the enum ranks with Checking.
int status_rank(AppState state) {
  switch (state) {
    case AppState::UpdateAvailable:
      return 0;
    case AppState::Installed:
      return 1;
    case AppState::UpToDate:
      return 2;
    case AppState::Available:
      return 3;
    case AppState::Checking:
      return 4;
    case AppState::NotAvailableHere:
      return 5;
    case AppState::ComingSoon:
      return 6;
  }
  return 4;
}

// Builds a three-way result from a yes-or-no comparison by asking it both ways. A true answer
// counts its first argument as the greater; two false answers mean the versions are equivalent.
std::weak_ordering version_order(const model::SemVer& a, const model::SemVer& b) {
  if (model::compare_versions(a, b)) return std::weak_ordering::greater;
  if (model::compare_versions(b, a)) return std::weak_ordering::less;
  return std::weak_ordering::equivalent;
}

// Null both when no release is known and when the release has no version, so presence_order treats
// the two cases alike. The pointer refers into the release, not to a copy.
const model::SemVer* latest_version(const AppRow& row) {
  const model::Release* release = known_release(row);
  return release != nullptr && release->version ? &*release->version : nullptr;
}

const std::int64_t* release_time(const AppRow& row) {
  const model::Release* release = known_release(row);
  return release != nullptr && release->published_at ? &*release->published_at : nullptr;
}

// The ordering of two optional values where a present value always comes first: the result of the
// optional part (never reversed) or none when both are present.
template <typename T>
std::optional<std::weak_ordering> presence_order(const T* a, const T* b) {
  if (a != nullptr && b != nullptr) return std::nullopt;
  if (a == nullptr && b == nullptr) return std::weak_ordering::equivalent;
  return a != nullptr ? std::weak_ordering::less : std::weak_ordering::greater;
}

}  // namespace

bool compare_app_rows(const SortContext& context, const IndexedRow& a, const IndexedRow& b) {
  const AppRow& ra = *a.second;
  const AppRow& rb = *b.second;
  std::weak_ordering order = std::weak_ordering::equivalent;
  // Comparing 0 with the result swaps less and greater and leaves equivalent alone.
  const auto directed = [&](std::weak_ordering primary) { return context.descending ? 0 <=> primary : primary; };
  const auto optional_value = [&](const auto* va, const auto* vb, auto compare) {
    // Returned without going through directed, so rows lacking a value stay last in both
    // directions: 1.0, 2.0 and none sort as 1.0, 2.0, none ascending and 2.0, 1.0, none
    // descending.
    if (const auto presence = presence_order(va, vb)) return *presence;
    return directed(compare(*va, *vb));
  };
  switch (context.key) {
    case SortKey::Suite:
      order = directed(a.first <=> b.first);
      break;
    case SortKey::Name:
      // Compares bytes, not alphabet rules, so "Zebra" comes before "apple" in ascending order.
      order = directed(std::string_view(ra.app->name) <=> std::string_view(rb.app->name));
      break;
    case SortKey::Status: {
      const int sa = status_rank(app_state(ra, context.platform_os, context.platform_arch, context.installs_supported));
      const int sb = status_rank(app_state(rb, context.platform_os, context.platform_arch, context.installs_supported));
      order = directed(sa <=> sb);
      break;
    }
    case SortKey::Installed:
      order = optional_value(installed_version(ra), installed_version(rb), version_order);
      break;
    case SortKey::Latest:
      order = optional_value(latest_version(ra), latest_version(rb), version_order);
      break;
    case SortKey::Released:
      order = optional_value(release_time(ra), release_time(rb),
                             [](std::int64_t x, std::int64_t y) { return std::weak_ordering(x <=> y); });
      break;
  }
  // Ties go by ascending index even when the sort is descending. A row compared with itself gives
  // false, as a sort predicate must.
  if (order == std::weak_ordering::equivalent) return a.first < b.first;
  return order == std::weak_ordering::less;
}

// Rests on the numeric values of SortKey: 2 starts ascending, 3 starts descending. Reordering the
// enum or inserting a key can change a column's first direction without any compile error.
bool default_descending(SortKey key) { return static_cast<std::uint8_t>(key) > 2; }

std::string_view sort_key_label(SortKey key) {
  switch (key) {
    case SortKey::Suite:
      return tr("Suite order");
    case SortKey::Name:
      return tr("Name");
    case SortKey::Status:
      return tr("Status");
    case SortKey::Installed:
      return tr("Installed version");
    case SortKey::Latest:
      return tr("Latest version");
    case SortKey::Released:
      return tr("Newest release");
  }
  return tr("Suite order");
}

// The first click on a new column gives its default direction, and a second click reverses it.
void apply_sort_click(Settings& settings, SortKey clicked) {
  if (clicked == settings.sort) {
    settings.sort_descending = !settings.sort_descending;
    return;
  }
  choose_sort_key(settings, clicked);
}

void choose_sort_key(Settings& settings, SortKey key) {
  settings.sort = key;
  settings.sort_descending = default_descending(key);
}

// The second value is true for the column in use and false for a preview on hover. The preview
// shows the direction a click would set, so it must use the same default as choose_sort_key.
std::optional<HeaderArrow> header_arrow(SortKey column, const Settings& settings, bool hovered) {
  if (column == settings.sort) return HeaderArrow{settings.sort_descending, true};
  if (hovered) return HeaderArrow{default_descending(column), false};
  return std::nullopt;
}

std::string_view header_hover_text(SortKey column, const Settings& settings) {
  return column == settings.sort ? tr("Click to reverse the order") : tr("Click to sort by this column");
}

}  // namespace tolvane::ui
