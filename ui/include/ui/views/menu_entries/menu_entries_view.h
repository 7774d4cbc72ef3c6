#pragma once
// Entries of the drop-down menus, and the width a text button will take before it is drawn.

#include <string_view>

#include "ui/toolkit/ui.h"

namespace tolvane::ui {

// One entry, its English text translated; true when it was chosen this frame, which also closes
// the menu it lies in.
bool menu_item(Ui& ui, std::string_view english_text);

// The width text_button takes for `label` and `min_width`.
float text_button_width(Ui& ui, std::string_view label, float min_width);

}  // namespace tolvane::ui
