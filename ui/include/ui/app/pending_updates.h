#pragma once
// The apps with an update: the tray's count and the toolbar's "Update all".

#include <cstddef>
#include <string>
#include <vector>

#include "ui/app/launcher_app.h"

namespace tolvane::ui {

// The visible apps whose state is UpdateAvailable.
std::size_t count_apps_in_state(const LauncherApp& app);

// The ids "Update all" sends Install for, in row order: visible apps with an update, no job, no
// kept installer, a build that is not blocked, and an update that Ostrel does not deliver. Empty
// while installs are not supported.
std::vector<std::string> next_update_all_app(const LauncherApp& app);

}  // namespace tolvane::ui
