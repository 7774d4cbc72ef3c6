#include "imgui_style.h"

#include "imgui_convert.h"

namespace tolvane::ui {

void apply_imgui_style(const Style& style, ImGuiStyle& out) {
  const Visuals& v = style.visuals;
  const Spacing& s = style.spacing;
  ImGuiStyle fresh;
  if (v.dark) {
    ImGui::StyleColorsDark(&fresh);
  } else {
    ImGui::StyleColorsLight(&fresh);
  }
  // Keep what the frame changes on its own (the disabled scope's opacity).
  fresh.Alpha = out.Alpha;
  out = fresh;

  out.ItemSpacing = to_imgui(s.item_spacing);
  out.FramePadding = to_imgui(s.button_padding);
  out.WindowPadding = ImVec2(s.window_margin, s.window_margin);
  out.ItemInnerSpacing = ImVec2(s.icon_spacing, out.ItemInnerSpacing.y);
  // Panels can be thinner than ImGui's default 32 points.
  out.WindowMinSize = ImVec2(1.0f, 1.0f);
  out.WindowRounding = v.window_corner_radius;
  out.ChildRounding = v.window_corner_radius;
  out.PopupRounding = v.menu_corner_radius;
  out.FrameRounding = v.inactive.corner_radius;
  out.GrabRounding = v.inactive.corner_radius;
  out.TabRounding = v.inactive.corner_radius;
  out.ScrollbarRounding = v.inactive.corner_radius;
  out.WindowBorderSize = v.window_stroke.width;
  out.PopupBorderSize = v.window_stroke.width;
  out.FrameBorderSize = v.inactive.bg_stroke.width;
  out.DisabledAlpha = v.disabled_alpha;

  ImVec4* c = out.Colors;
  const auto set = [c](ImGuiCol col, Colour colour) { c[col] = to_imgui_style_colour(colour); };
  set(ImGuiCol_Text, v.text_colour());
  set(ImGuiCol_TextDisabled, v.weak_text());
  set(ImGuiCol_WindowBg, v.window_fill);
  set(ImGuiCol_ChildBg, kTransparentColour);
  set(ImGuiCol_PopupBg, v.window_fill);
  set(ImGuiCol_MenuBarBg, v.panel_fill);
  set(ImGuiCol_Border, v.window_stroke.colour);
  set(ImGuiCol_BorderShadow, kTransparentColour);
  set(ImGuiCol_FrameBg, v.text_edit_bg);
  set(ImGuiCol_FrameBgHovered, v.hovered.bg_fill);
  set(ImGuiCol_FrameBgActive, v.active.bg_fill);
  set(ImGuiCol_Button, v.inactive.bg_fill);
  set(ImGuiCol_ButtonHovered, v.hovered.bg_fill);
  set(ImGuiCol_ButtonActive, v.active.bg_fill);
  set(ImGuiCol_Header, v.selection.bg_fill);
  set(ImGuiCol_HeaderHovered, v.hovered.bg_fill);
  set(ImGuiCol_HeaderActive, v.active.bg_fill);
  set(ImGuiCol_Separator, v.noninteractive.bg_stroke.colour);
  set(ImGuiCol_SeparatorHovered, v.hovered.bg_stroke.colour);
  set(ImGuiCol_SeparatorActive, v.active.bg_stroke.colour);
  set(ImGuiCol_ScrollbarBg, v.extreme_bg);
  set(ImGuiCol_ScrollbarGrab, v.inactive.bg_stroke.colour);
  set(ImGuiCol_ScrollbarGrabHovered, v.hovered.bg_stroke.colour);
  set(ImGuiCol_ScrollbarGrabActive, v.active.bg_stroke.colour);
  set(ImGuiCol_CheckMark, v.selection.bg_fill);
  set(ImGuiCol_SliderGrab, v.selection.bg_fill);
  set(ImGuiCol_SliderGrabActive, v.selection.bg_fill);
  set(ImGuiCol_TableRowBg, kTransparentColour);
  set(ImGuiCol_TableRowBgAlt, v.faint_bg);
  set(ImGuiCol_TableBorderLight, v.noninteractive.bg_stroke.colour);
  set(ImGuiCol_TableBorderStrong, v.window_stroke.colour);
  set(ImGuiCol_TextSelectedBg, v.selection.bg_fill);
  set(ImGuiCol_NavHighlight, v.selection.bg_fill);
}

}  // namespace tolvane::ui
