#pragma once
// Automatic updates: every app with an update, and the launcher itself, is asked for once per
// version.

#include <vector>

#include "ui/app/launcher_app.h"

namespace tolvane::ui {

// The (app id, version text) pairs an automatic update is due for, in row order: visible apps
// with an update, no job, no kept installer, a build that is not blocked, an update the launcher
// delivers itself (not Ostrel), and a version not asked for yet.
std::vector<AutoUpdatePair> next_auto_update(const LauncherApp& app);

// Sends Install for every pair of next_auto_update and UpdateLauncher for a newer launcher it can
// install itself, remembering each pair and logging each request. Nothing happens unless installs
// are supported and automatic updates are on.
void queue_auto_updates(LauncherApp& app);

}  // namespace tolvane::ui
