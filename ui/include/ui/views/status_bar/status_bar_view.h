#pragma once
// The "footer" status bar: the check line and GitHub limit text, the maker's links, the social
// icons and the platform line.

#include "ui/app/launcher_app.h"
#include "ui/toolkit/gui.h"
#include "ui/toolkit/ui.h"
#include "ui/widgets/social_links.h"

namespace tolvane::ui {

// The "footer" bottom panel, 34 pt high.
void status_bar_panel(Gui& gui, LauncherApp& app);
// The bar's content, laid out right to left from the panel's trailing edge.
void status_bar(Ui& ui, LauncherApp& app);

}  // namespace tolvane::ui
