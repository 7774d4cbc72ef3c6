/*
 * Carries the theme over to ImGui: its sizes and colours go into ImGui's style, and popup frames
 * are painted by hand from the same visuals. The style is rebuilt whole from ImGui's dark or light
 * defaults, then overwritten where the theme has a value. The popup functions work as a bracket
 * around the popup's Begin, with the painting done before any content so that it stays behind it.
 */
#include "imgui_style.h"

#include "imgui_convert.h"
#include "imgui_internal.h"
#include "ui/toolkit/shadow.h"

namespace tolvane::ui {

// Call it with no style colours pushed: a later PopStyleColor would put back a colour saved from
// the earlier style.
void apply_imgui_style(const Style& style, ImGuiStyle& out) {
  const Visuals& v = style.visuals;
  const Spacing& s = style.spacing;
  // Starting from a fresh style means that whatever is not set below returns to ImGui's default
  // instead of lingering from the previous theme.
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
  // Only the horizontal gap comes from the theme; y keeps the default just copied in.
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
  // The current opacity is left out here, because ImGui multiplies its style colours by Alpha
  // itself when it draws. Applying it twice would make a disabled scope too faint.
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

namespace tolvane::ui {

void push_popup_frame_colours() {
  ImGui::PushStyleColor(ImGuiCol_PopupBg, to_imgui_style_colour(kTransparentColour));
  ImGui::PushStyleColor(ImGuiCol_Border, to_imgui_style_colour(kTransparentColour));
}

// The 2 matches the two pushes above; a colour added there has to be counted here, or ImGui's
// colour stack is left unbalanced.
void pop_popup_frame_colours() { ImGui::PopStyleColor(2); }

void paint_popup_frame(const Visuals& visuals) {
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  ImDrawList* list = window->DrawList;
  const ImVec2 min = window->Pos;
  const ImVec2 max(window->Pos.x + window->Size.x, window->Pos.y + window->Size.y);
  list->PushClipRectFullScreen();
  const Rect rect{min.x, min.y, max.x, max.y};
  for (const ShadowLayer& layer : shadow_layers(rect, visuals.popup_shadow)) {
    // Colours given straight to a draw list do not pass through the style's alpha, so
    // to_imgui_colour() applies it and the frame fades together with its content.
    list->AddRectFilled(to_imgui(layer.rect.min()), to_imgui(layer.rect.max()), to_imgui_colour(layer.colour));
  }
  const float radius = visuals.menu_corner_radius;
  list->AddRectFilled(min, max, to_imgui_colour(visuals.window_fill), radius);
  const Stroke& stroke = visuals.window_stroke;
  if (stroke.width > 0.0f) {
    // A stroke is centred on its path, so the path moves inwards by half the width to keep the
    // border within the fill. With edges at 100 and 300 and a width of 2, it runs at 101 and 299.
    const float inset = stroke.width / 2;
    list->AddRect(ImVec2(min.x + inset, min.y + inset), ImVec2(max.x - inset, max.y - inset),
                  to_imgui_colour(stroke.colour), radius, 0, stroke.width);
  }
  // Restores the window's own clip; without this the popup's content could draw outside it.
  list->PopClipRect();
}

}  // namespace tolvane::ui
