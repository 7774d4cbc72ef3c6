#pragma once
// An app's action area as cards, table rows and the details header draw it, and the channel build
// notice of its status line. Clicks are sent at once through the application state.

#include "ui/app/launcher_app.h"
#include "ui/toolkit/ui.h"
#include "ui/views/library/card_actions_model.h"

namespace tolvane::ui {

// The action area of `row` in the current row layout, `width` wide at most. The "…" button follows
// the controls when the plan asks for it; its menu is the details page's action list, with the
// link entries when `with_links` (cards and table rows; the details panel shows its own links).
void card_actions(Ui& ui, LauncherApp& app, const AppRow& row, AppState state, float width, bool with_links);

// "Build blocked" or "Build warning" with the channel's notices in its hover popup, one line each;
// nothing when the channel said nothing worth showing. Above 0, `max_width` cuts the marker with
// "…", and the popup then opens with its full text.
void build_notice(Ui& ui, const AppRow& row, float max_width = 0.0f);
// The size build_notice takes for `row` uncut; zero when it draws nothing.
Vec2 build_notice_size(Ui& ui, const AppRow& row);

}  // namespace tolvane::ui
