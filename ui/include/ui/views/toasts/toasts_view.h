#pragma once
// The toast layer over the bottom-right corner of the window.

#include "ui/app/launcher_app.h"
#include "ui/toolkit/gui.h"

namespace tolvane::ui {

// Drops the expired toasts, draws the others in the "toasts" foreground area and removes the one
// clicked in this frame.
void toasts_layer(Gui& gui, LauncherApp& app);

}  // namespace tolvane::ui
