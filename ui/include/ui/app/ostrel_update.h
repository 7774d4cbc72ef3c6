#pragma once
// Whether an app's update is delivered by the installer manager Ostrel rather than by the launcher.

#include "ui/app/app_row.h"

namespace tolvane::ui {

// True for a Pendry catalog product installed with a known version and a newer latest release,
// when the release notes offer no installer newer than what is installed: running the installer
// again would not update it, Ostrel does.
bool ostrel_managed_update(const AppRow& row);

}  // namespace tolvane::ui
