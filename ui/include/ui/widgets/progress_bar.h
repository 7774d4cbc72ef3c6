#pragma once
// The progress bar of downloads and of the launcher's own update: a 4 pt track along the bottom of
// a 34 pt high strip, with its label above it. Its rules live in progress_bar_model.h.

#include <optional>
#include <string_view>

#include "ui/toolkit/ui.h"

namespace tolvane::ui {

// `fraction` none: the indeterminate sweep, which keeps the window repainting while it is drawn.
// The label may run past the bar's right end.
Response progress_bar(Ui& ui, std::optional<float> fraction, std::string_view label, Colour fill, float width);

}  // namespace tolvane::ui
