#pragma once
// The chrome as the frame drawing step lays it out, in its order, around the real library view:
// what the chrome's frame and window tests draw.

#include "model/brand_profile.h"
#include "ui/app/launcher_app.h"
#include "ui/app/platform_hooks.h"
#include "ui/kes_navigation/navigation_view.h"
#include "ui/toolkit/gui.h"
#include "ui/views/header/header_view.h"
#include "ui/views/library/library_view.h"
#include "ui/views/menu_bar/menu_bar_view.h"
#include "ui/views/status_bar/status_bar_view.h"
#include "ui/views/toasts/toasts_view.h"
#include "ui/views/toolbar/toolbar_view.h"

namespace tolvane::ui::testing {

inline void draw_chrome(Gui& gui, LauncherApp& app, const PlatformHooks& hooks) {
  header_panel(gui, app, hooks);
  if (app.unsigned_test_channel) unsigned_channel_panel(gui);
  if (model::active_profile()->catalog_override) {
    menu_panel(gui, app, hooks);
    toolbar_panel(gui, app);
  }
  navigation_panel(gui, app);
  status_bar_panel(gui, app);
  gui.central_panel("library", [&](Ui& ui) { library_view(ui, app, palette_for(ui.dark()).text_muted); });
  toasts_layer(gui, app);
}

}  // namespace tolvane::ui::testing
