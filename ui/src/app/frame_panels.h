#pragma once
// The views the frame runs in its panels and areas, one function each. A view that has not been
// built yet leaves its panel empty here.

#include "model/brand_profile.h"
#include "ui/app/launcher_app.h"
#include "ui/app/platform_hooks.h"
#include "ui/app/toasts.h"
#include "ui/kes_repositories/add_repository_state.h"
#include "ui/toolkit/gui.h"
#include "ui/toolkit/ui.h"
#include "ui/widgets/palette.h"

namespace tolvane::ui::frame_panels {

void header(Ui& ui, LauncherApp& app, const PlatformHooks& hooks);
void unsigned_channel_banner(Ui& ui);
void menu_bar(Ui& ui, LauncherApp& app, const PlatformHooks& hooks);
void toolbar(Ui& ui, LauncherApp& app);
void navigation(Ui& ui, bool ltr, LauncherApp& app, bool ctrl_f);
void status_bar(Ui& ui, LauncherApp& app);
void library(Ui& ui, LauncherApp& app, Colour muted);
void details_drawer(Ui& ui, LauncherApp& app, const AppRow& row, const native::ProfileDetails& details,
                    const Palette& palette);
void overlays(Gui& gui, LauncherApp& app, const PlatformHooks& hooks);
void add_repository_window(Ui& ui, AddRepositoryState& state, bool ltr, LauncherApp& app);
void toast(Ui& ui, Colour accent, const Toast& toast, Colour strong);

}  // namespace tolvane::ui::frame_panels
