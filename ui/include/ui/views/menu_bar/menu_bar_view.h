#pragma once
// The menu bar of a catalog profile: File, View (with the Language, Theme and Layout submenus and
// the navigation pane check box), Tools and Help.

#include <string_view>

#include "ui/app/launcher_app.h"
#include "ui/app/platform_hooks.h"
#include "ui/toolkit/gui.h"
#include "ui/toolkit/ui.h"

namespace tolvane::ui {

// The `kesmark-menu` top panel.
void menu_panel(Gui& gui, LauncherApp& app, const PlatformHooks& hooks);

// A menu entry: the translated text as a Standard bidi button (right to left in Arabic), at least
// 28 high; a click closes the enclosing menu and returns true.
bool menu_item(Ui& ui, std::string_view source_text);

}  // namespace tolvane::ui
