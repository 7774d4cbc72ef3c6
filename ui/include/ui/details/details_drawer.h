#pragma once
// The details drawer of one app: the tinted panel (title and close button, icon, name, category,
// version, build notice, actions and web links) over the details body. Its rules live in
// details_drawer_model.h.

#include <functional>
#include <string_view>

#include "model/brand_profile.h"
#include "ui/app/app_row.h"
#include "ui/app/app_state.h"
#include "ui/app/launcher_app.h"
#include "ui/toolkit/ui.h"
#include "ui/widgets/palette.h"

namespace tolvane::ui {

// What the library views draw inside the panel: the app's build notice and its action area
// (card_actions, without the link items, in `width`).
struct DrawerSlots {
  std::function<void(Ui& ui, const AppRow& row)> build_notice;
  std::function<void(Ui& ui, const AppRow& row, AppState& state, float width)> card_actions;
};

// The whole drawer for `row`; the close button clears `details_app`.
void details_drawer(Ui& ui, LauncherApp& app, const AppRow& row, const model::ProfileDetails& details,
                    const Palette& palette, const DrawerSlots& slots = {});

// "Product page" as a button; opens the app's page in the current language. Nothing is drawn
// when the app has no page that is a web address.
void product_page_link(Ui& ui, const model::BrandProfile& profile, std::string_view app_id);

// The lightbox's close button; a click sets `close` (never clears it).
void lightbox_close_button(Ui& ui, bool& close);

}  // namespace tolvane::ui
