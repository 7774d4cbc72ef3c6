#pragma once
// The toolbar of a catalog profile: Refresh, "Update all ({count})" and the settings button.

#include "ui/app/launcher_app.h"
#include "ui/toolkit/gui.h"
#include "ui/toolkit/ui.h"

namespace tolvane::ui {

// The `kesmark-toolbar` top panel.
void toolbar_panel(Gui& gui, LauncherApp& app);
// The three buttons, wrapping onto further rows when the width runs out.
void top_toolbar(Ui& ui, LauncherApp& app);

}  // namespace tolvane::ui
