/*
 * Connects the frame to the views it shows, handing them the callbacks and page functions they
 * take as parameters. The drawer's slots and the dialogs' pages are put together anew on each
 * call, while the library and the add-repository window are plain forwards.
 */
#include "frame_panels.h"

#include "ui/app/frame_geometry.h"
#include "ui/details/details_drawer.h"
#include "ui/i18n/message_template.h"
#include "ui/i18n/translation_catalog.h"
#include "ui/kes_about/about.h"
#include "ui/kes_repositories/repository_list.h"
#include "ui/text/text_engine.h"
#include "ui/views/dialogs/overlays.h"
#include "ui/views/library/card_actions_view.h"
#include "ui/views/library/library_view.h"
#include "ui/views/settings_page.h"
#include "ui/widgets/bidi_widgets.h"
#include "ui/widgets/text.h"

namespace tolvane::ui::frame_panels {

void library(Ui& ui, LauncherApp& app, Colour muted) { library_view(ui, app, muted); }

void details_drawer(Ui& ui, LauncherApp& app, const AppRow& row, const model::ProfileDetails& details,
                    const Palette& palette) {
  DrawerSlots slots;
  slots.build_notice = [](Ui& area, const AppRow& shown) { build_notice(area, shown); };
  // app is captured by reference, so this slot must not be called after app is gone.
  slots.card_actions = [&app](Ui& area, const AppRow& shown, AppState& state, float width) {
    card_actions(area, app, shown, state, width, false);
  };
  tolvane::ui::details_drawer(ui, app, row, details, palette, slots);
}

void overlays(Gui& gui, LauncherApp& app, const PlatformHooks& hooks) {
  const DialogPages pages{about_dialog, settings_general, settings_sections};
  show_overlays(app, gui, hooks, pages);
}

void add_repository_window(Ui& ui, AddRepositoryState& state, bool ltr, LauncherApp& app) {
  // The frame passes a left-to-right flag and the view gets its opposite: Arabic arrives as false
  // and goes on as true.
  tolvane::ui::add_repository_window(ui, app, state, !ltr);
}

}  // namespace tolvane::ui::frame_panels
