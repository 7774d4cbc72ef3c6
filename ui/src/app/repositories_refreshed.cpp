#include "repositories_refreshed.h"

#include <string>
#include <utility>
#include <vector>

#include "feed/repository_document.h"
#include "feed/repository_list.h"
#include "model/brand_profile.h"
#include "model/profile_lookup.h"
#include "ui/app/sent_repositories.h"
#include "ui/i18n/message_template.h"
#include "ui/i18n/translation_catalog.h"

namespace tolvane::ui {
namespace {

bool same_repository(const feed::RepositoryConfig& a, const feed::RepositoryConfig& b) {
  return a.id == b.id && a.url == b.url && a.public_key == b.public_key;
}

// What a refresh learned of each repository; the user's switches stay as stored.
void merge_refresh_results(std::vector<feed::RepositoryConfig>& stored,
                           const std::vector<feed::RepositoryConfig>& refreshed) {
  for (feed::RepositoryConfig& repository : stored) {
    for (const feed::RepositoryConfig& fresh : refreshed) {
      if (!same_repository(repository, fresh)) continue;
      repository.name = fresh.name;
      repository.last_refresh = fresh.last_refresh;
      repository.product_count = fresh.product_count;
      repository.status = fresh.status;
      repository.conflicts = fresh.conflicts;
      break;
    }
  }
}

// One row per app of the new active profile: a row the old list had is kept whole, pointed at
// the new entry; the apps the catalog no longer lists lose theirs.
void rebuild_rows(const model::ProfileSnapshot& profile, std::vector<AppRow>& apps) {
  std::vector<AppRow> old = std::move(apps);
  apps.clear();
  for (const model::ProfileApp& entry : profile->apps) {
    AppRow* kept = find_app_row(old, entry.id);
    if (kept == nullptr) {
      apps.push_back(new_app_row(profile, entry));
      continue;
    }
    AppRow row = std::move(*kept);
    row.profile = profile;
    row.app = &entry;
    old.erase(old.begin() + (kept - old.data()));
    apps.push_back(std::move(row));
  }
}

void push_new_apps_toast(const model::BrandProfile& profile, std::vector<Toast>& toasts, double now,
                         const std::vector<std::string>& ids) {
  std::string names;
  for (const std::string& id : ids) {
    if (!names.empty()) names += ", ";
    const model::ProfileApp* entry = model::find_profile_app(profile, id);
    names += entry ? entry->name : id;
  }
  push_catalog_toast(toasts, now, ids.size() == 1 ? "1 new app: {apps}" : "{count} new apps: {apps}", false,
                     {{"count", std::to_string(ids.size())}, {"apps", std::move(names)}});
}

}  // namespace

bool apply_repositories_refreshed(LauncherApp& app, double input_time, const native::RepositoryRefresh& refresh) {
  std::vector<feed::RepositoryConfig>& stored = app.settings.kesmark.repositories;
  const bool list_differs = !same_sent_form(stored, refresh.repositories);
  merge_refresh_results(stored, refresh.repositories);
  if (list_differs) {
    // The refresh was made for an older list: the current one goes to the backend again.
    app.memory.sent_repositories.reset();
    return true;
  }

  const Result<void> installed = model::install_repository_catalog(
      refresh.products, [](std::string_view bytes, const model::RepositoryIcon& icon) {
        return !feed::verify_icon_bytes(icon, bytes).has_value();
      });
  if (!installed) {
    push_toast(app.toasts, input_time, installed.error(), true);
    return false;
  }
  feed::normalize_repositories(stored);
  if (refresh.is_unsigned) app.unsigned_test_channel = true;
  // The catalog just installed is the profile for the rest of this frame.
  app.profile = model::active_profile();
  rebuild_rows(app.profile, app.apps);
  if (!refresh.new_products.empty()) push_new_apps_toast(*app.profile, app.toasts, input_time, refresh.new_products);
  return true;
}

}  // namespace tolvane::ui
