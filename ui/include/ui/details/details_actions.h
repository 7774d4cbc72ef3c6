#pragma once
// The content of an app's "…" menu: its secondary actions in their fixed order, and the menu's
// link button. The item list and what each item does live in details_actions_model.h.

#include <string>
#include <string_view>

#include "ui/app/app_row.h"
#include "ui/app/app_state.h"
#include "ui/app/launcher_app.h"
#include "ui/toolkit/ui.h"

namespace tolvane::ui {

// Draws the items of `row`'s menu and does what a clicked one asks, then closes the menu. True
// when an item was chosen.
bool details_actions(Ui& ui, LauncherApp& app, const AppRow& row, AppState state, bool link_items);

// A menu button that opens `url` in the browser when clicked; true when clicked.
bool menu_link_item(Ui& ui, std::string_view label, std::string url);

}  // namespace tolvane::ui
