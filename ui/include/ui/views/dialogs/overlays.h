#pragma once
// The window's modal overlays: the open dialog, else the first unacknowledged feed alert, as a
// centred panel over a dimmed backdrop; and the heading row the dialogs share.

#include <functional>
#include <string_view>

#include "model/brand_profile.h"
#include "ui/app/launcher_app.h"
#include "ui/app/platform_hooks.h"
#include "ui/toolkit/gui.h"
#include "ui/toolkit/ui.h"
#include "ui/widgets/palette.h"

namespace tolvane::ui {

// The page bodies some dialogs host, drawn by the pages; an empty one draws nothing.
struct DialogPages {
  // The about overlay's content; sets the flag when its own controls end the dialog.
  std::function<void(Ui& ui, bool& close, LauncherApp& app)> about;
  // The settings page of a catalog profile, with the kept download-cache figures.
  std::function<void(Ui& ui, LauncherApp& app, bool rtl, const DownloadCacheMemory& cache)> settings_general;
  // The settings page of every other profile.
  std::function<void(Ui& ui, LauncherApp& app, const PlatformHooks& hooks)> settings_sections;
};

// Draws at most one overlay and applies how it ended: a dialog that closed leaves `app.dialog`, an
// acknowledged alert joins the dismissed notices. Once per frame, after the library view.
void show_overlays(LauncherApp& app, Gui& gui, const PlatformHooks& hooks, const DialogPages& pages = {});

// The popup frame of the modal overlays (and of the add-repository window): a dimmed backdrop, the
// Palette's background inside a 1 pt border, 24 pt margins and a drop shadow.
ModalStyle overlay_style(const Palette& palette);

// The heading row: the icon fitted to 40 x 40 (when given), the title in "display" 22 pt and the
// subtitle (when not empty) as a caption below it; 14 points of space after it.
void dialog_header(Ui& ui, const model::ProfileIcon* icon, std::string_view title, std::string_view subtitle);

}  // namespace tolvane::ui
