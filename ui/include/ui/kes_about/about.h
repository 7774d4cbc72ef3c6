#pragma once
// The about dialog (about page with its emblem, and the licences page), the settings pages'
// about entry and the community links block.

#include "ui/app/launcher_app.h"
#include "ui/toolkit/gui.h"
#include "ui/toolkit/ui.h"

namespace tolvane::ui {

// Opens the about dialog in place of any other: a fresh AboutState from the current input time.
void open_about(LauncherApp& app, const Gui& gui);

// "About" and the "About Tolvane" button, which calls open_about.
void about_entry(Ui& ui, LauncherApp& app);

// The dialog's body inside its overlay; sets `close_requested` when "Close" is pressed.
void about_dialog(Ui& ui, bool& close_requested, LauncherApp& app);

// "Join the Discord", "Website" and "GitHub" as the active profile has them, then the social row.
void community_links(Ui& ui, const model::BrandProfile& profile);

}  // namespace tolvane::ui
