#pragma once
// Applies what the backend reports to the application state.

#include "native/runtime/backend_events.h"
#include "ui/app/launcher_app.h"

namespace tolvane::ui {

// Applies one event; `input_time` is the toolkit's input time of the frame (toasts and the
// download-cache entry are stamped with it). True when the event changed something that update
// notifications or automatic updates depend on. An event for an app without a row changes
// nothing.
bool handle_backend_event(LauncherApp& app, double input_time, native::BackendEvent&& event);

// True when the launcher's new release differs in version from the known one: none known yet,
// only one of the two has a version, or the versions differ anywhere, build metadata included.
bool launcher_version_changed(const std::optional<model::Release>& known, const model::Release& offered);

}  // namespace tolvane::ui
