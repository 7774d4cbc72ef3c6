#pragma once
// Entries of the drop-down menus.

#include <string_view>

#include "ui/toolkit/ui.h"
#include "ui/widgets/buttons.h"  // text_button_width

namespace tolvane::ui {

// One entry, its English text translated; true when it was chosen this frame, which also closes
// the menu it lies in.
bool menu_item(Ui& ui, std::string_view english_text);

}  // namespace tolvane::ui
