#pragma once
// The rows of the settings dialog that the settings pages share: the quit button (only in a copy
// that installs apps) and "Done" in each form, and the catalog form's body.

#include "ui/app/launcher_app.h"
#include "ui/app/platform_hooks.h"
#include "ui/toolkit/ui.h"
#include "ui/views/dialogs/dialog_layout.h"
#include "ui/views/dialogs/overlay_model.h"
#include "ui/views/dialogs/overlays.h"

namespace tolvane::ui {

// The catalog form: "Settings", the general page in the "kesmark-settings-body" scroll area and
// the accent "Done", which closes the dialog.
void settings_dialog_body(Ui& ui, DialogOutcome& outcome, LauncherApp& app, bool rtl, Vec2 window,
                          const DialogPages& pages);

// The other form's footer: the quit button and "Done", in one row or stacked.
void settings_footer(Ui& ui, DialogOutcome& outcome, const LauncherApp& app, const SettingsFooter& layout);

}  // namespace tolvane::ui
