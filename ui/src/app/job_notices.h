#pragma once
// A backend Notice: it ends the app's job and becomes a toast.

#include <string>
#include <string_view>

#include "native/runtime/backend_events.h"
#include "ui/app/launcher_app.h"

namespace tolvane::ui {

// The reason a job ended with, in the current language: the engine's English sentence through
// the catalog's "@msg" entries, without the marker of a download that failed for good.
std::string job_failure_reason(std::string_view message);

void apply_notice(LauncherApp& app, double input_time, const native::event::Notice& notice);

}  // namespace tolvane::ui
