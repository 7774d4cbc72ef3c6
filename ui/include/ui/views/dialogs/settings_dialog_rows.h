#pragma once
// The rows of the settings dialog that the settings pages share: the quit button and "Done" in
// each form, and the catalog form's body.

#include "ui/app/launcher_app.h"
#include "ui/app/platform_hooks.h"
#include "ui/toolkit/ui.h"
#include "ui/views/dialogs/dialog_layout.h"
#include "ui/views/dialogs/overlays.h"

namespace tolvane::ui {

// "Quit Tolvane", only in a copy that installs apps; a click asks the program to end.
void quit_button(Ui& ui, bool installs_supported, const PlatformHooks& hooks);

// The catalog form: "Settings", the general page in the "kesmark-settings-body" scroll area and
// the accent "Done", which sets `close`.
void settings_dialog_body(Ui& ui, bool& close, LauncherApp& app, bool rtl, Vec2 window, const DialogPages& pages);

// The other form's footer: the quit button and "Done", in one row or stacked.
void settings_footer(Ui& ui, bool& close, const LauncherApp& app, const PlatformHooks& hooks,
                     const SettingsFooter& layout);

}  // namespace tolvane::ui
