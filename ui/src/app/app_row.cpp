/*
 * Builds rows, finds them by id and answers short questions about a row's check result and
 * installed version. AppRowIndex guesses a position first, then asks its map, then falls back to a
 * plain scan. Its tables belong to one list, recognised by data address and size, so each hit is
 * also compared with the row itself. AppRowIdOrder keeps a sorted list of positions for as long as
 * the rows hold the same entries.
 */
#include "ui/app/app_row.h"

#include <algorithm>
#include <utility>

namespace tolvane::ui {

// The row points at the entry instead of copying it, so the entry must outlive the row.
AppRow new_app_row(model::ProfileSnapshot profile, const model::ProfileApp& app) {
  AppRow row;
  row.profile = std::move(profile);
  row.app = &app;
  return row;
}

namespace {

template <typename Rows>
auto* first_row_with_id(Rows& apps, std::string_view id) {
  const auto found = std::find_if(apps.begin(), apps.end(), [id](const AppRow& row) { return row.id() == id; });
  return found == apps.end() ? nullptr : &*found;
}

}  // namespace

AppRow* find_app_row(std::vector<AppRow>& apps, std::string_view id) { return first_row_with_id(apps, id); }

const AppRow* find_app_row(const std::vector<AppRow>& apps, std::string_view id) { return first_row_with_id(apps, id); }

void AppRowIndex::rebuild(const std::vector<AppRow>& apps) {
  places_.clear();
  places_.reserve(apps.size());
  firsts_.assign(apps.size(), nullptr);
  for (std::size_t i = 0; i < apps.size(); ++i) {
    // emplace refuses an id that is already present, so a later duplicate keeps a null in firsts_.
    // Ids a, b, a give places a to 0 and b to 1, and only the first two slots of firsts_ are
    // filled.
    if (places_.emplace(apps[i].id(), i).second) firsts_[i] = apps[i].app;
  }
  last_ = 0;
  data_ = apps.data();
  size_ = apps.size();
  built_ = true;
}

const AppRow* AppRowIndex::find(const std::vector<AppRow>& apps, std::string_view id) {
  if (!built_ || data_ != apps.data() || size_ != apps.size()) rebuild(apps);
  // Batches name the rows in the list's order, often twice in a row: the last row found and the
  // one after it are tried first. A row still holding the entry it was built with is still the
  // first of its id, which is what the map would answer.
  for (const std::size_t near : {last_, last_ + 1}) {
    // last_ + 1 can lie past the end; first_at turns it down by its range test.
    if (first_at(apps, near, id)) {
      last_ = near;
      return &apps[near];
    }
  }
  const auto place = places_.find(id);
  // The row at this place may have been replaced since the rebuild, so its id is compared again.
  // The equal size tested above keeps the place in range.
  if (place != places_.end() && apps[place->second].id() == id) {
    last_ = place->second;
    return &apps[place->second];
  }
  // The list may have changed in place: believe the map only after a scan agrees with it.
  const AppRow* found = find_app_row(apps, id);
  // A hit here means the map was out of date, so it is built anew. A miss leaves the index alone,
  // and looking up an absent id costs a scan every time.
  if (found) rebuild(apps);
  return found;
}

// Needs firsts_ to be as long as apps, so callers rebuild first. The null test matters because a
// later duplicate has null in firsts_, and a row without an entry would otherwise equal it.
bool AppRowIndex::first_at(const std::vector<AppRow>& apps, std::size_t place, std::string_view id) const {
  return place < apps.size() && apps[place].app != nullptr && firsts_[place] == apps[place].app &&
         apps[place].id() == id;
}

// near is only a hint: a wrong or out-of-range value costs a little time and falls through to the
// search by id.
const AppRow* AppRowIndex::find(const std::vector<AppRow>& apps, std::string_view id, std::size_t near) {
  if (!built_ || data_ != apps.data() || size_ != apps.size()) rebuild(apps);
  if (first_at(apps, near, id)) {
    last_ = near;
    return &apps[near];
  }
  return find(apps, id);
}

// Compares entry addresses, so a right hint needs no string comparison. The fallback goes by id
// and may return a row that holds another entry object with the same id.
const AppRow* AppRowIndex::find(const std::vector<AppRow>& apps, const model::ProfileApp& entry, std::size_t near) {
  if (!built_ || data_ != apps.data() || size_ != apps.size()) rebuild(apps);
  if (near < apps.size() && apps[near].app == &entry && firsts_[near] == &entry) {
    last_ = near;
    return &apps[near];
  }
  return find(apps, entry.id);
}

AppRow* AppRowIndex::find(std::vector<AppRow>& apps, std::string_view id) {
  // as_const selects the const overload; without it this function would call itself. The cast only
  // gives back the access the caller's own vector already allows.
  return const_cast<AppRow*>(find(std::as_const(apps), id));
}

// Returns positions sorted by id: rows c, a, b give 1, 2, 0, and equal ids stay in list order.
// Entry addresses stand for the ids when deciding whether to sort again. The reference is to a
// member that the next call with other entries overwrites.
const std::vector<std::size_t>& AppRowIdOrder::of(const std::vector<AppRow>& apps) {
  const bool same = entries_.size() == apps.size() &&
                    std::equal(apps.begin(), apps.end(), entries_.begin(),
                               [](const AppRow& row, const model::ProfileApp* entry) { return row.app == entry; });
  if (same) return order_;
  entries_.resize(apps.size());
  order_.resize(apps.size());
  for (std::size_t i = 0; i < apps.size(); ++i) {
    entries_[i] = apps[i].app;
    order_[i] = i;
  }
  std::stable_sort(order_.begin(), order_.end(), [&apps](std::size_t a, std::size_t b) {
    return std::string_view(apps[a].id()) < std::string_view(apps[b].id());
  });
  return order_;
}

// The pointer leads into the row's own check outcome and is good only until that outcome is
// replaced.
const model::Release* known_release(const AppRow& row) {
  if (!row.check) return nullptr;
  const auto* found = std::get_if<native::CheckFound>(&*row.check);
  return found ? &found->release : nullptr;
}

bool build_blocked(const AppRow& row) {
  const model::Release* release = known_release(row);
  return release && !release->assets.empty() && row.channel_builds && row.channel_builds->blocked != 0;
}

// Null covers both an app that is not installed and an installed one whose version is unknown.
const model::SemVer* installed_version(const AppRow& row) {
  return row.installed && row.installed->version ? &*row.installed->version : nullptr;
}

}  // namespace tolvane::ui
