#pragma once
// Where a popup (a menu, a submenu, a drop-down list) goes beside what opened it, so that it lies
// inside the window whole whenever it fits there. Pure.

#include "ui/toolkit/geometry.h"

namespace tolvane::ui {

// A menu or list opens below `anchor`, flush with its start edge (the right edge when `rtl`),
// and flips above it when there is no room below; a submenu opens beside `anchor` on its end
// side (the left when `rtl`), flush with its top, and flips to the other side when there is no
// room there. Whatever still leaves `screen` is moved inwards; a popup larger than the screen keeps
// its top-left corner inside.
Rect place_popup(const Rect& anchor, Vec2 size, const Rect& screen, bool submenu, bool rtl);

}  // namespace tolvane::ui
