#pragma once
// The banners above the library: the launcher's own update and the feed's announcements.

#include "model/notice.h"
#include "model/release.h"
#include "ui/app/launcher_app.h"
#include "ui/toolkit/ui.h"

namespace tolvane::ui {

// The row of the launcher update banner for `release` (a copy: its buttons change the state).
void launcher_banner_slot(Ui& ui, LauncherApp& app, const model::Release& release);

// The row of one announcement banner for `notice` (a copy); Dismiss writes the settings.
void notice_banners(Ui& ui, Settings& settings, const model::Notice& notice);

}  // namespace tolvane::ui
