#pragma once
// The contents of the overlays, each drawn inside the overlay panel once per frame. A dialog puts
// what its buttons asked for into `outcome` (the overlay applies it); the feed alert sets
// `dismissed` when "OK" was clicked.

#include <optional>
#include <string>
#include <string_view>

#include "model/notice.h"
#include "model/release.h"
#include "ui/app/launcher_app.h"
#include "ui/app/platform_hooks.h"
#include "ui/toolkit/ui.h"
#include "ui/views/dialogs/overlay_model.h"
#include "ui/views/dialogs/overlays.h"

namespace tolvane::ui {

// One alert with its title, its body (scrolling beyond half the window) and "OK"; "Open link" too
// when it carries a link.
void feed_alert_dialog(Ui& ui, const model::Notice& alert, Colour title_colour, Colour body_colour, bool& dismissed);

// The latest release notes of an app, in the form of the active profile.
void release_notes_dialog(Ui& ui, DialogOutcome& outcome, const LauncherApp& app, const std::string& app_id);

// A newer launcher: "Update and restart" where this copy can replace itself, else "Download"; "Later".
void launcher_update_dialog(Ui& ui, DialogOutcome& outcome, const LauncherApp& app, const model::Release& release);

// One of the two settings pages in a scroll area, with "Done".
void settings_dialog(Ui& ui, DialogOutcome& outcome, LauncherApp& app, const PlatformHooks& hooks,
                     const DialogPages& pages);

// Asks to confirm the removal of an app; "Uninstall" sends the request.
void uninstall_dialog(Ui& ui, DialogOutcome& outcome, const LauncherApp& app, const std::string& app_id);

}  // namespace tolvane::ui
