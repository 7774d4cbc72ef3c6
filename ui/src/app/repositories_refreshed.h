#pragma once
// A refreshed repository list and its catalog, taken into the application state.

#include "native/kes_backend/repository_state.h"
#include "ui/app/launcher_app.h"

namespace tolvane::ui {

// Takes the refresh's names, counts, statuses and conflicts into the stored list. When the refresh
// was made for the list the settings hold, installs its catalog and rebuilds the rows; otherwise
// forgets what was sent, so that the list goes out again. Returns whether anything changed.
bool apply_repositories_refreshed(LauncherApp& app, double input_time, const native::RepositoryRefresh& refresh);

}  // namespace tolvane::ui
