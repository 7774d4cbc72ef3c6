#pragma once
// The header strip at the top of the window (compact under a catalog profile, else the full form
// with logo, launcher tag and header buttons), the launcher's own window controls and title-bar
// drag area, and the red banner of the unsigned test channel.

#include "ui/app/launcher_app.h"
#include "ui/app/platform_hooks.h"
#include "ui/toolkit/gui.h"
#include "ui/toolkit/ui.h"
#include "ui/views/header/header_model.h"
#include "ui/views/window_controls/window_controls_view.h"

namespace tolvane::ui {

// The "header" top panel, 48 pt high.
void header_panel(Gui& gui, LauncherApp& app, const PlatformHooks& hooks);
// The "unsigned-test-channel" top panel; the caller draws it only while the switch is on.
void unsigned_channel_panel(Gui& gui);

// Makes the panel area (inset 5 pt at the left, top and right) a drag area that moves the window;
// a double click there maximises or restores it. Call after the panel's widgets.
void title_bar_drag_area(Ui& ui, const Rect& panel);

}  // namespace tolvane::ui
