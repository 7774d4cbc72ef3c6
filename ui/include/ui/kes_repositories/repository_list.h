#pragma once
// The Repositories section of the settings page and the add-repository window's body.

#include "ui/app/launcher_app.h"
#include "ui/toolkit/ui.h"

namespace tolvane::ui {

// One box per stored repository with its switch, moves and removal (applied after the boxes),
// then "Add repository…", which opens the add-repository window afresh.
void repositories_section(Ui& ui, LauncherApp& app);

// The window's body while `state` is open: the input view, or the verified result, the error and
// "Cancel". Appends to the stored list on "Add repository".
void add_repository_window(Ui& ui, LauncherApp& app, AddRepositoryState& state, bool rtl);

}  // namespace tolvane::ui
