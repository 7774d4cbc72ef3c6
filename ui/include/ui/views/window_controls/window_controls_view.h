#pragma once
// The header's window controls and drag surface. They act on the window only through the
// toolkit's window commands.

#include "ui/toolkit/ui.h"
#include "ui/views/window_controls/window_controls_model.h"

namespace tolvane::ui {

// One 46 pt wide button of `height`; reports what happened without acting on the window.
Response window_control_button(Ui& ui, WindowControlKind kind, float height);

// Close, Maximize or Restore, Minimize and a separator, added in the ui's layout direction, each
// acting on the window when clicked.
void window_controls_row(Ui& ui, float height);

// Makes the ui's area, less the resize band on the left, top and right, the window's drag
// handle: a drag moves the window, a double click maximises or restores it.
void window_drag_area(Ui& ui);

}  // namespace tolvane::ui
