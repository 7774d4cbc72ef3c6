/*
 * Shows a tooltip beside a hovered widget, painting its frame by hand before the content so that
 * the content lands on top.
 */
#include "ui/toolkit/hover_popup.h"

#include "imgui_convert.h"
#include "imgui_style.h"
#include "ui/toolkit/gui.h"

namespace tolvane::ui {

void hover_popup(Ui& ui, const Response& response, bool align_end, const std::function<void(Ui&)>& content) {
  if (!response.hovered) return;
  push_popup_frame_colours();
  ImGui::BeginTooltip();
  // Begin has already used the transparent colours, so the content gets the normal ones back.
  pop_popup_frame_colours();
  paint_popup_frame(ui.visuals());
  {
    Ui inner(ui.gui(), ImGui::GetCurrentWindow());
    inner.column(align_end, content, kHoverPopupWidth);
  }
  ImGui::EndTooltip();
}

}  // namespace tolvane::ui
