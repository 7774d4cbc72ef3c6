#pragma once
// The library body: the empty state, the card grid, the list rows of a catalog profile or the
// apps table, chosen by the view setting; and the small pieces other views borrow.

#include <string>
#include <utility>
#include <vector>

#include "model/brand_profile.h"
#include "ui/app/launcher_app.h"
#include "ui/toolkit/ui.h"
#include "ui/widgets/palette.h"

namespace tolvane::ui {

// Draws the visible apps `ids` in display order; applies a sort click of the table's header.
void cards_grid(Ui& ui, LauncherApp& app, const std::vector<std::string>& ids, Colour caption);

// "No apps match" in the caption colour.
void empty_library(Ui& ui, Colour caption);

// The app's name line: its wordmark at 22 pt and, outside catalog profiles, the "New" badge of a
// new app.
void new_badge(Ui& ui, const model::BrandProfile& profile, const model::ProfileApp& app, const Palette& palette);

}  // namespace tolvane::ui
