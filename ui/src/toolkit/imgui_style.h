#pragma once
// A toolkit Style written into ImGui's own style, for what ImGui still draws itself (menus,
// popups, scroll bars, text fields, tables, separators).

#include "imgui.h"
#include "ui/toolkit/style.h"

namespace tolvane::ui {

void apply_imgui_style(const Style& style, ImGuiStyle& out);

}  // namespace tolvane::ui
