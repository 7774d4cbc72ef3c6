// The toolkit's input widgets and nested areas: check box, text field, drop-down, framed group,
// clipping and polygon painting.

#include <algorithm>
#include <limits>
#include <string>

#include "bidi/bidi_layout.h"
#include "imgui_convert.h"
#include "imgui_stdlib.h"
#include "ui/text_engine.h"
#include "ui/toolkit/gui.h"
#include "ui/toolkit/ui.h"
#include "ui/widgets/bidi_widget_model.h"

namespace tolvane::ui {

namespace {

ImGuiWindow* imgui_window(void* window) { return static_cast<ImGuiWindow*>(window); }

// Runs an ImGui widget at a rectangle the layout has already taken: ImGui places the widget at
// its cursor and advances it, so the cursor is moved there first and put back afterwards.
template <typename F>
auto at_rect(void* window, const Rect& rect, F&& widget) -> decltype(widget()) {
  ImGuiWindowTempData& dc = imgui_window(window)->DC;
  const ImVec2 cursor = dc.CursorPos;
  const ImVec2 previous_line = dc.CursorPosPrevLine;
  const ImVec2 max = dc.CursorMaxPos;
  const ImVec2 line_size = dc.CurrLineSize;
  const ImVec2 previous_size = dc.PrevLineSize;
  const float line_base = dc.CurrLineTextBaseOffset;
  const float previous_base = dc.PrevLineTextBaseOffset;
  struct Restore {
    ImGuiWindowTempData& dc;
    ImVec2 cursor, previous_line, max, line_size, previous_size;
    float line_base, previous_base;
    ~Restore() {
      dc.CursorPos = cursor;
      dc.CursorPosPrevLine = previous_line;
      dc.CursorMaxPos = max;
      dc.CurrLineSize = line_size;
      dc.PrevLineSize = previous_size;
      dc.CurrLineTextBaseOffset = line_base;
      dc.PrevLineTextBaseOffset = previous_base;
    }
  } restore{dc, cursor, previous_line, max, line_size, previous_size, line_base, previous_base};
  dc.CursorPos = to_imgui(rect.min());
  return widget();
}

}  // namespace

Rect Ui::group(float margin, const Stroke& stroke, float corner_radius, bool align_end,
               const std::function<void(Ui&)>& content) {
  const float width = available_width();
  const Rect start = next_rect({width, 0.0f}, false);
  layouts_.emplace_back(ColumnLayout({start.left + margin, start.top + margin}, std::max(0.0f, width - 2 * margin),
                                     style().spacing.item_spacing.y, align_end));
  content(*this);
  const ColumnLayout done = std::get<ColumnLayout>(layouts_.back());
  layouts_.pop_back();
  const Rect frame = next_rect({width, done.height() + 2 * margin}, true);
  stroke_rect(frame, stroke, corner_radius);
  return frame;
}


Response Ui::checkbox(std::string_view id, bool& value, std::string_view label) {
  const float side = style().spacing.interaction_size.y;
  Response response = allocate(id, {side, side}, Sense::Click);
  if (response.clicked && response.enabled) value = !value;
  if (is_visible(response.rect)) {
    const InteractionState state = interaction_state(response.hovered, response.held, response.focused, response.clicked);
    const WidgetVisuals& look = state_visuals(visuals(), state);
    const Rect box = response.rect.expand(look.expansion);
    fill_rect(box, value ? visuals().selection.bg_fill : look.bg_fill, look.corner_radius);
    stroke_rect(box, look.bg_stroke, look.corner_radius);
    if (value) {
      const Rect r = box.expand(-side * 0.22f);
      const Colour mark = look.fg_stroke.colour;
      polyline({{r.left, r.top + r.height() * 0.55f}, {r.left + r.width() * 0.38f, r.bottom},
                {r.right, r.top}},
               false, {2.0f, mark});
    }
  }
  WidgetRecord record;
  record.id = std::string(id);
  record.label = std::string(label);
  record.role = WidgetRole::Other;
  record.enabled = response.enabled;
  record.selected = value;
  record.tone = "checkbox";
  this->record(response, std::move(record));
  return response;
}

Response Ui::text_field(std::string_view id, std::string& text, const TextFieldOptions& options) {
  if (id.empty()) id = "##field";
  const float font = ImGui::GetFontSize();
  const float width = options.width > 0.0f ? options.width : available_width();
  const float height = std::max(options.height > 0.0f ? options.height : ImGui::GetFrameHeight(), font);
  const float margin_x = options.margin_x >= 0.0f ? options.margin_x : style().spacing.button_padding.x;
  Response response;
  response.rect = next_rect({std::max(0.0f, width), height}, true);
  response.enabled = enabled();
  const std::string name = "##" + std::string(id);
  at_rect(window_, response.rect, [&] {
    // The frame padding centres the text on the field's height.
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(margin_x, (height - font) / 2));
    ImGui::SetNextItemWidth(response.rect.width());
    if (options.take_focus) ImGui::SetKeyboardFocusHere();
    response.changed = ImGui::InputText(name.c_str(), &text);
    ImGui::PopStyleVar();
  });
  response.hovered = ImGui::IsItemHovered();
  response.focused = ImGui::IsItemActive();
  response.clicked = ImGui::IsItemClicked();
  // The hint goes through the text engine: ImGui's own font has no Arabic or CJK glyphs.
  if (text.empty() && !response.focused && !options.hint.empty() && is_visible(response.rect)) {
    const Rect& r = response.rect;
    const Rect inner{r.left + margin_x, r.top, r.right - margin_x, r.bottom};
    const bidi::BidiLayout layout = bidi::layout_bidi_paragraphs(text_engine(), options.hint, options.rtl,
                                                                 style().font(TextStyle::Body),
                                                                 std::numeric_limits<float>::infinity());
    const float top = inner.centre().y - layout.height / 2;
    clip_scope(inner, [&](Ui&) {
      bidi::paint_bidi_lines(layout, text_painter(), {inner.left, top, inner.right, top + layout.height},
                             options.rtl ? bidi::BidiAlign::Right : bidi::BidiAlign::Left, visuals().weak_text());
    });
  }
  WidgetRecord record;
  record.id = std::string(id);
  record.text = text;
  record.label = std::string(options.label.empty() ? options.hint : options.label);
  record.role = WidgetRole::Other;
  record.enabled = response.enabled;
  record.tone = response.focused ? "focused" : "text-field";
  this->record(response, std::move(record));
  return response;
}

Response Ui::combo(std::string_view id, std::string_view preview, bool rtl, float width,
                   const std::function<void(Ui&)>& items) {
  const float height = std::max(style().spacing.interaction_size.y, ImGui::GetFrameHeight());
  Response response = allocate(id, {width, height}, Sense::Click);
  const std::string popup_name = "##popup-" + std::string(id);
  const ImGuiID popup_id = imgui_window(window_)->GetID(popup_name.c_str());
  const bool open = ImGui::IsPopupOpen(popup_id, ImGuiPopupFlags_None);
  if (is_visible(response.rect)) {
    const InteractionState state = interaction_state(response.hovered, response.held, response.focused, response.clicked);
    const WidgetVisuals& look = open ? visuals().open : state_visuals(visuals(), state);
    fill_rect(response.rect, look.weak_bg_fill, look.corner_radius);
    stroke_rect(response.rect, look.bg_stroke, look.corner_radius);
    const float pad = style().spacing.button_padding.x + 4.0f;
    const float arrow = height * 0.3f;
    // The arrow sits at the end edge; the preview takes the rest.
    const float arrow_x = rtl ? response.rect.left + pad + arrow / 2 : response.rect.right - pad - arrow / 2;
    const float mid = response.rect.centre().y;
    polyline({{arrow_x - arrow / 2, mid - arrow / 4}, {arrow_x, mid + arrow / 4}, {arrow_x + arrow / 2, mid - arrow / 4}},
             false, {1.5f, look.fg_stroke.colour});
    const float text_width = std::max(0.0f, response.rect.width() - 3 * pad - arrow);
    const bidi::BidiLayout layout = bidi::layout_bidi_paragraphs(
        text_engine(), preview, rtl, style().font(TextStyle::Body), std::numeric_limits<float>::infinity());
    const float left = rtl ? response.rect.right - pad - std::min(layout.width, text_width) : response.rect.left + pad;
    const Rect text_rect{left, mid - layout.height / 2, left + std::min(layout.width, text_width), mid + layout.height / 2};
    clip_scope(text_rect.expand(1.0f), [&](Ui&) {
      bidi::paint_bidi_lines(layout, text_painter(), {text_rect.left, text_rect.top, text_rect.right, text_rect.bottom},
                             rtl ? bidi::BidiAlign::Right : bidi::BidiAlign::Left, visuals().text_colour());
    });
  }
  if (response.clicked && response.enabled) ImGui::OpenPopupEx(popup_id, ImGuiPopupFlags_None);
  WidgetRecord record;
  record.id = std::string(id);
  record.text = std::string(preview);
  record.role = WidgetRole::Other;
  record.enabled = response.enabled;
  record.selected = open;
  record.tone = "combo";
  this->record(response, std::move(record));

  popup(popup_id, response.rect, false, rtl, width - 2 * ImGui::GetStyle().WindowPadding.x,
        [&](Ui& inner) { inner.column(rtl, items, width - 2 * ImGui::GetStyle().WindowPadding.x); });
  return response;
}


void Ui::polyline(const std::vector<Vec2>& points, bool closed, const Stroke& stroke) {
  if (points.size() < 2 || stroke.width <= 0.0f || alpha(stroke.colour) == 0) return;
  ImDrawList* list = imgui_window(window_)->DrawList;
  for (const Vec2& p : points) list->PathLineTo(to_imgui(p));
  list->PathStroke(to_imgui_colour(stroke.colour), closed ? ImDrawFlags_Closed : ImDrawFlags_None, stroke.width);
}

void Ui::fill_convex(const std::vector<Vec2>& points, Colour colour) {
  if (points.size() < 3 || alpha(colour) == 0) return;
  std::vector<ImVec2> converted;
  converted.reserve(points.size());
  for (const Vec2& p : points) converted.push_back(to_imgui(p));
  imgui_window(window_)->DrawList->AddConvexPolyFilled(converted.data(), static_cast<int>(converted.size()),
                                                       to_imgui_colour(colour));
}

}  // namespace tolvane::ui
