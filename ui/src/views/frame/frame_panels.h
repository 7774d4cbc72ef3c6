#pragma once
// The views the frame runs in its panels and areas, one function each.

#include "model/brand_profile.h"
#include "ui/app/add_repository_state.h"
#include "ui/app/launcher_app.h"
#include "ui/app/platform_hooks.h"
#include "ui/toolkit/gui.h"
#include "ui/toolkit/ui.h"
#include "ui/widgets/palette.h"

namespace tolvane::ui::frame_panels {

void library(Ui& ui, LauncherApp& app, Colour muted);
void details_drawer(Ui& ui, LauncherApp& app, const AppRow& row, const model::ProfileDetails& details,
                    const Palette& palette);
void overlays(Gui& gui, LauncherApp& app, const PlatformHooks& hooks);
void add_repository_window(Ui& ui, AddRepositoryState& state, bool ltr, LauncherApp& app);

}  // namespace tolvane::ui::frame_panels
