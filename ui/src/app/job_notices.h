#pragma once
// A backend Notice: it ends the app's job and becomes a toast.

#include "native/runtime/backend_events.h"
#include "ui/app/launcher_app.h"

namespace tolvane::ui {

void apply_notice(LauncherApp& app, double input_time, const native::event::Notice& notice);

}  // namespace tolvane::ui
