#pragma once
// The menu bar of a catalog profile: File, View (with the Language, Theme and Layout submenus and
// the navigation pane check box), Tools and Help.

#include <string_view>

#include "ui/app/launcher_app.h"
#include "ui/app/platform_hooks.h"
#include "ui/toolkit/gui.h"
#include "ui/toolkit/ui.h"
#include "ui/views/menu_entries/menu_entries_view.h"

namespace tolvane::ui {

// The `kesmark-menu` top panel; returns where it lies.
Rect menu_panel(Gui& gui, LauncherApp& app, const PlatformHooks& hooks);

}  // namespace tolvane::ui
