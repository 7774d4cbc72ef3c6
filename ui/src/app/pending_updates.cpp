/*
 * Finds the apps with a waiting update, as a number and as a list of ids; hidden apps are in
 * neither result.
 */
#include "ui/app/pending_updates.h"

#include "ui/app/app_state.h"
#include "update_candidates.h"

namespace tolvane::ui {

std::size_t count_apps_in_state(const LauncherApp& app) {
  std::size_t count = 0;
  for (const AppRow& row : app.apps) {
    if (app.settings.hidden.contains(row.id())) continue;
    if (app_state(row, app.platform_os, app.platform_arch, app.installs_supported) == AppState::UpdateAvailable)
      ++count;
  }
  return count;
}

std::vector<std::string> next_update_all_app(const LauncherApp& app) {
  std::vector<std::string> ids;
  if (!app.installs_supported) return ids;
  for (const AppRow& row : app.apps) {
    // The early return has settled that installs are supported, so true is passed here.
    if (update_may_be_sent(app, row, true)) ids.push_back(row.id());
  }
  return ids;
}

}  // namespace tolvane::ui
