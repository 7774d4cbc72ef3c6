#pragma once
// The row under the banners: the filter chips with their counts, and the library toolbar with
// "Update all", the search field and, in Grid view, the Sort menu.

#include <cstddef>

#include "ui/app/launcher_app.h"
#include "ui/toolkit/ui.h"

namespace tolvane::ui {

// The chips, their outline and, at the row's far end, the toolbar.
void filter_chips(Ui& ui, LauncherApp& app);

// The toolbar in a right-to-left sub-layout over the rest of the row.
void library_toolbar(Ui& ui, LauncherApp& app, std::size_t update_count);

// The Sort combo's popup: one item per sort key.
void sort_menu(Ui& ui, Settings& settings);

}  // namespace tolvane::ui
