#pragma once
// The navigation pane: heading, search field, and the rows that choose which apps the library
// shows, with their counts and attention dots; and the badges of an app's card with the seen
// timer behind "New".

#include "ui/app/app_row.h"
#include "ui/app/frame_geometry.h"  // the pane's width range
#include "ui/app/launcher_app.h"
#include "ui/toolkit/gui.h"
#include "ui/toolkit/ui.h"

namespace tolvane::ui {

// The `kesmark-navigation` side panel (left, right in Arabic) while the pane is visible; Ctrl+F
// shows it and puts the keyboard in its search field. Its width is kept in the settings.
void navigation_panel(Gui& gui, LauncherApp& app);

// The pane's content; `focus_search` puts the keyboard in the search field in this frame.
void navigation_pane(Ui& ui, bool ltr, LauncherApp& app, bool focus_search);

// The card's badges, one per line, and the seen timer of its "New" mark; call while drawing the
// card, inside its area.
void card_badges(Ui& ui, LauncherApp& app, const AppRow& row);

}  // namespace tolvane::ui
