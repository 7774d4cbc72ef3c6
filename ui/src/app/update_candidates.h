#pragma once
// The rule an app's update must pass before it is sent on the user's behalf.

#include "ui/app/launcher_app.h"

namespace tolvane::ui {

// Not hidden, UpdateAvailable (with installs supported as given), no running job, no complete
// installer kept, a build the channel does not block, and not an update Ostrel delivers.
bool update_may_be_sent(const LauncherApp& app, const AppRow& row, bool installs_supported);

}  // namespace tolvane::ui
