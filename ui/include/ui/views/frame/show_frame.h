#pragma once
// Drawing the launcher's whole window once per frame from its state: fonts, theme and motion kept
// in line with the settings and the system, then the header, warning, menu bar, toolbar,
// navigation pane, status bar, library, details scrim, drawer and lightbox, the open dialog, the
// add-repository window, the toasts and the window border with its resize zones.

#include "ui/app/launcher_app.h"
#include "ui/app/platform_hooks.h"
#include "ui/toolkit/gui.h"

namespace tolvane::ui {

// One frame of drawing. The per-frame logic ran before it; this step only draws, takes the
// keyboard shortcuts and pointer actions, and asks the backend for the pictures of the details
// drawer. `fonts` gives the system language and installs fonts when a CJK language needs a face.
void show_frame(LauncherApp& app, Gui& gui, const PlatformHooks& hooks, const LauncherSetup& fonts);

}  // namespace tolvane::ui
