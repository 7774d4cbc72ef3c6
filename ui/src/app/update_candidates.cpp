/*
 * Joins the tests so that the first failure ends them: a hidden row is turned down before its
 * state is worked out.
 */
#include "update_candidates.h"

#include "ui/app/app_state.h"
#include "ui/app/ostrel_update.h"

namespace tolvane::ui {

bool update_may_be_sent(const LauncherApp& app, const AppRow& row, bool installs_supported) {
  return !app.settings.hidden.contains(row.id()) &&
         app_state(row, app.platform_os, app.platform_arch, installs_supported) == AppState::UpdateAvailable &&
         !row.progress && !row.installer_kept && !build_blocked(row) && !ostrel_managed_update(row);
}

}  // namespace tolvane::ui
