#pragma once
// The user's request for an immediate update check.

#include "ui/app/launcher_app.h"

namespace tolvane::ui {

// Forgets which automatic updates were asked for (so that failed ones are tried again), then asks
// the backend for a forced refresh and an installed-app scan, and notes the scan's time.
void request_refresh(LauncherApp& app);

}  // namespace tolvane::ui
