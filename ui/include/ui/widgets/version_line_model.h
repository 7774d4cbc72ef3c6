#pragma once
// The one-line version summary of an app on its card and in the details header, and the pieces of
// a text row split at " · ". The drawing of the rows lives in text_rows.h.

#include <string>
#include <string_view>
#include <vector>

#include "ui/app/app_row.h"
#include "ui/app/app_state.h"

namespace tolvane::ui {

// Under a catalog profile the app's meta line; otherwise the installed and latest versions as the
// state calls for ("Version 1.2", "1.1 installed → 1.2 released", ...), with the release date where
// the state shows one, and a single blank when there is nothing to say.
std::string version_line(const AppRow& row, AppState state);

// `text` split at every " · "; empty pieces are kept.
std::vector<std::string_view> split_dot_row(std::string_view text);

// Two lines stacked with a 4 pt gap; never below 0.
float stacked_height(float first_line, float second_line);

}  // namespace tolvane::ui
