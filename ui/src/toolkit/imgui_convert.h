#pragma once
// Between the toolkit's types and Dear ImGui's: points, rectangles and colours (premultiplied
// here, straight alpha there).

#include "imgui.h"
#include "imgui_internal.h"
#include "ui/graphics/colour.h"
#include "ui/toolkit/geometry.h"
#include "ui/toolkit/text_painter.h"

namespace tolvane::ui {

inline ImVec2 to_imgui(Vec2 v) { return {v.x, v.y}; }
inline Vec2 from_imgui(ImVec2 v) { return {v.x, v.y}; }
inline ImRect to_imgui(const Rect& r) { return {r.left, r.top, r.right, r.bottom}; }
inline Rect from_imgui(const ImRect& r) { return {r.Min.x, r.Min.y, r.Max.x, r.Max.y}; }

// `colour` at the current opacity (style alpha: a disabled scope lowers it), as ImGui's colour.
inline ImU32 to_imgui_colour(Colour colour) { return imgui_colour(scale_colour(colour, ImGui::GetStyle().Alpha)); }

// ImGui's float colour (straight alpha) of a premultiplied colour, for its style table.
inline ImVec4 to_imgui_style_colour(Colour colour) { return ImGui::ColorConvertU32ToFloat4(imgui_colour(colour)); }

}  // namespace tolvane::ui
