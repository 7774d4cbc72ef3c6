#pragma once
// The launcher's main screen, run in the central panel every frame: the banners, the filter row
// and the library body over the visible apps.

#include "ui/app/launcher_app.h"
#include "ui/graphics/colour.h"
#include "ui/toolkit/ui.h"

namespace tolvane::ui {

// `caption` is the Palette's muted-text colour, for the empty state.
void library_view(Ui& ui, LauncherApp& app, Colour caption);

}  // namespace tolvane::ui
