#pragma once
// The "This computer" panel of the settings pages: the machine report's rows and "Copy report".

#include <string_view>

#include "bidi/text_engine_seam.h"
#include "ui/app/launcher_app.h"
#include "ui/toolkit/ui.h"

namespace tolvane::ui {

// The title, then "Detecting this computer…" until a profile was read, else one label and value
// per report row and "Copy report", which puts the report text on the clipboard.
void computer_panel(Ui& ui, const LauncherApp& app);

// One row: the label small and weak, its value below in `value_font`.
void computer_report_rows(Ui& ui, std::string_view label, std::string_view value, bool arabic,
                          const bidi::FontId& value_font);

}  // namespace tolvane::ui
