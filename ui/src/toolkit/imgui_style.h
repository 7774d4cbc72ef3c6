#pragma once
// A toolkit Style written into ImGui's own style, for what ImGui still draws itself (menus,
// popups, scroll bars, text fields, tables, separators).

#include "imgui.h"
#include "ui/toolkit/style.h"

namespace tolvane::ui {

void apply_imgui_style(const Style& style, ImGuiStyle& out);

// A popup (a menu, a popup panel, a hover text) with the theme's popup shadow. ImGui paints a
// window's fill and border before anything else in it, and clips the window to itself: the popup
// is begun with both transparent, and paint_popup_frame then paints the shadow outside the clip,
// the fill and the border over it.
void push_popup_frame_colours();                 // before the popup's Begin
void pop_popup_frame_colours();                  // right after it, whether it began or not
void paint_popup_frame(const Visuals& visuals);  // inside the popup just begun

}  // namespace tolvane::ui
