// The toolkit's input widgets and nested areas: check box, text field, drop-down, framed group,
// clipping and polygon painting.

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "base/utf8.h"
#include "bidi/bidi_field.h"
#include "bidi/bidi_layout.h"
#include "imgui_convert.h"
#include "imgui_stdlib.h"
#include "ui/text/text_engine.h"
#include "ui/toolkit/gui.h"
#include "ui/toolkit/ui.h"

namespace tolvane::ui {

namespace {

// The toolkit holds its window as an untyped pointer; the cast is unchecked, so only a pointer to
// a live ImGuiWindow may be passed.
ImGuiWindow* imgui_window(void* window) { return static_cast<ImGuiWindow*>(window); }

// Runs an ImGui widget at a rectangle the layout has already taken: ImGui places the widget at
// its cursor and advances it, so the cursor is moved there first and put back afterwards.
template <typename F>
auto at_rect(void* window, const Rect& rect, F&& widget) -> decltype(widget()) {
  // Besides the cursor, submitting an item changes the furthest extent reached and the height and
  // text baseline of the current and previous lines. All of these are saved, or the next item
  // ImGui places by itself would shift and the window's content size could grow.
  ImGuiWindowTempData& dc = imgui_window(window)->DC;
  const ImVec2 cursor = dc.CursorPos;
  const ImVec2 previous_line = dc.CursorPosPrevLine;
  const ImVec2 max = dc.CursorMaxPos;
  const ImVec2 line_size = dc.CurrLineSize;
  const ImVec2 previous_size = dc.PrevLineSize;
  const float line_base = dc.CurrLineTextBaseOffset;
  const float previous_base = dc.PrevLineTextBaseOffset;
  // Restoring in a destructor covers each way out, a throwing widget included. It also lets the
  // return below pass on a void result as well as a value, since the state is put back after the
  // result has been made.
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

// The byte offset of ImGui's edit position `index`: ImGui counts one 16-bit unit per character.
std::size_t byte_offset(std::string_view text, int index) {
  // Each step skips one whole UTF-8 character: in "éa", index 1 gives offset 2 and index 2 gives
  // offset 3. An index past the end gives the size of the text.
  std::size_t pos = 0;
  for (int i = 0; i < index && pos < text.size(); ++i) next_code_point(text, pos);
  return pos;
}

// The inverse of byte_offset. An offset inside a character counts that character as passed, so
// offset 1 in a three-byte character gives index 1.
int edit_index(std::string_view text, std::size_t offset) {
  int index = 0;
  for (std::size_t pos = 0; pos < offset && pos < text.size(); ++index) next_code_point(text, pos);
  return index;
}

// ImGui placed the caret of a click or drag by its own font's widths; this puts it where the
// pointer is on the text as drawn. A double click keeps ImGui's whole-text selection.
void follow_pointer(ImGuiInputTextState& state, const bidi::BidiFieldLayout& line, std::string_view text, float origin,
                    const Response& response) {
  const ImGuiIO& io = ImGui::GetIO();
  if (state.SelectedAllMouseLock || io.MouseDoubleClicked[0]) return;
  const Rect& r = response.rect;
  // A drag counts only if the button went down inside the field; the pointer may leave it
  // afterwards and still extend the selection. The right and bottom edges are outside.
  const ImVec2 pressed_at = io.MouseClickedPos[0];
  const bool pressed_inside =
      pressed_at.x >= r.left && pressed_at.x < r.right && pressed_at.y >= r.top && pressed_at.y < r.bottom;
  const bool clicked = io.MouseClicked[0] && response.hovered;
  // Movement is required, so holding the button still doesn't pull the caret back to the pointer
  // on every frame after a key has moved it.
  const bool dragged =
      !io.MouseClicked[0] && io.MouseDown[0] && pressed_inside && (io.MouseDelta.x != 0.0f || io.MouseDelta.y != 0.0f);
  if (!clicked && !dragged) return;
  // The origin is the screen position of the line's left edge, so the difference is a position
  // within the line. The layout answers in bytes, which edit_index turns into ImGui's character
  // count.
  const int index = edit_index(text, bidi::field_offset_at(line, io.MousePos.x - origin));
  state.Stb.cursor = index;
  state.Stb.select_end = index;
  // The start of the selection is its anchor. A plain click moves it to the caret, which leaves
  // nothing selected; a drag or a Shift click keeps it, so the selection runs from there to the
  // pointer.
  if (clicked && !io.KeyShift) state.Stb.select_start = index;
  // The editor remembers a horizontal position for moving between lines; it belongs to the old
  // caret and has to be dropped.
  state.Stb.has_preferred_x = 0;
}

}  // namespace

// The height is known only once the content has run. The place is therefore looked up first
// without being taken, the content is laid out there in a column of its own, and the finished
// frame is then taken from the outer layout. With a margin of 8 and 50 of content, the frame is 66
// high.
Rect Ui::group(float margin, const Stroke& stroke, float corner_radius, bool align_end,
               const std::function<void(Ui&)>& content) {
  const float width = available_width();
  const Rect start = next_rect({width, 0.0f}, false);
  // While this layout is on top of the stack, the content's widgets are placed by it. Margins
  // wider than the space leave a width of zero, not a negative one.
  layouts_.emplace_back(ColumnLayout({start.left + margin, start.top + margin}, std::max(0.0f, width - 2 * margin),
                                     style().spacing.item_spacing.y, align_end));
  content(*this);
  // Copied, because the pop destroys the original. The content must leave the layout stack as it
  // found it: std::get throws if another kind of layout is on top.
  const ColumnLayout done = std::get<ColumnLayout>(layouts_.back());
  layouts_.pop_back();
  // This has to follow the pop, or the frame would be taken from the group's own column.
  const Rect frame = next_rect({width, done.height() + 2 * margin}, true);
  stroke_rect(frame, stroke, corner_radius);
  return frame;
}

// The value is flipped before painting and recording, so both show the new state in the frame of
// the click. A disabled box keeps its value, and a box out of view is still recorded.
Response Ui::checkbox(std::string_view id, bool& value, std::string_view label) {
  const float side = style().spacing.interaction_size.y;
  Response response = allocate(id, {side, side}, Sense::Click);
  if (response.clicked && response.enabled) value = !value;
  if (is_visible(response.rect)) {
    const InteractionState state =
        interaction_state(response.hovered, response.held, response.focused, response.clicked);
    const WidgetVisuals& look = state_visuals(visuals(), state);
    const Rect box = response.rect.expand(look.expansion);
    fill_rect(box, value ? visuals().selection.bg_fill : look.bg_fill, look.corner_radius);
    stroke_rect(box, look.bg_stroke, look.corner_radius);
    if (value) {
      // The tick is drawn in a smaller square. For a side of 20 with no expansion, the inset is
      // 4.4 and the square 11.2, so the stroke runs from (0, 6.2) down to (4.3, 11.2) and up to
      // (11.2, 0).
      const Rect r = box.expand(-side * 0.22f);
      const Colour mark = look.fg_stroke.colour;
      polyline({{r.left, r.top + r.height() * 0.55f}, {r.left + r.width() * 0.38f, r.bottom}, {r.right, r.top}}, false,
               {2.0f, mark});
    }
  }
  WidgetRecord record;
  record.id = std::string(id);
  record.label = std::string(label);
  record.role = WidgetRole::CheckBox;
  record.enabled = response.enabled;
  record.selected = value;
  record.checked = value;
  record.tone = "checkbox";
  // The local variable hides the method of the same name, hence the explicit this.
  this->record(response, std::move(record));
  return response;
}

// An invisible ImGui input does the editing while this method draws the text over the same
// rectangle. The order matters: handed-in text goes in before ImGui runs, the pointer's caret is
// corrected before the caret is read, and the scroll is settled before anything is painted.
Response Ui::text_field(std::string_view id, std::string& text, const TextFieldOptions& options) {
  // Fields without an id share this one, so two of them in the same ImGui id scope need ids of
  // their own to keep their editing state apart.
  if (id.empty()) id = "##field";
  const float font = ImGui::GetFontSize();
  const float width = options.width > 0.0f ? options.width : available_width();
  // The height is never below the font size, which keeps the vertical padding from going negative.
  // A height of 30 with a font of 14 gives a padding of 8.
  const float height = std::max(options.height > 0.0f ? options.height : ImGui::GetFrameHeight(), font);
  // Zero is a real margin here and only a negative value picks the style's padding, whereas a
  // width or height of zero picks the default.
  const float margin_x = options.margin_x >= 0.0f ? options.margin_x : style().spacing.button_padding.x;
  Response response;
  response.rect = next_rect({std::max(0.0f, width), height}, true);
  response.enabled = enabled();
  const std::string name = "##" + std::string(id);
  ImGuiIO& io = ImGui::GetIO();
  // The id is needed before the input is submitted, to match handed-in text and arriving focus. It
  // comes from the same name that InputText hashes.
  ImGuiID item = imgui_window(window_)->GetID(name.c_str());
  response.uid = item;
  // Text handed in for the field (Gui::request_text) takes the place of its own, as typing would.
  std::optional<std::string> handed = gui_.take_requested_text(item);
  const bool handed_in = handed.has_value();
  if (handed_in) {
    text = std::move(*handed);
    // ImGui edits its own copy while the field is active: it takes the new text when it starts again.
    if (ImGui::GetActiveID() == item) {
      // Both calls are needed: the first ends the running edit, the second gives the keyboard to
      // the next item submitted, which is the InputText below.
      ImGui::ClearActiveID();
      ImGui::SetKeyboardFocusHere();
    }
  }
  at_rect(window_, response.rect, [&] {
    // The frame padding centres the text on the field's height.
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(margin_x, (height - font) / 2));
    // ImGui keeps the editing (keys, selection, clipboard, undo); the text, its caret and its
    // selection are drawn below with the window's own fonts, so ImGui's own are made invisible.
    ImGui::PushStyleColor(ImGuiCol_Text, IM_COL32(0, 0, 0, 0));
    ImGui::PushStyleColor(ImGuiCol_TextSelectedBg, IM_COL32(0, 0, 0, 0));
    ImGui::SetNextItemWidth(response.rect.width());
    // Focus that came by keys gives the field the keyboard.
    if (options.take_focus || (gui_.focus_arriving(item) && ImGui::GetActiveID() != item))
      ImGui::SetKeyboardFocusHere();
    // Tab moves the toolkit's focus, not ImGui's own.
    ImGui::PushItemFlag(ImGuiItemFlags_NoTabStop, true);
    // In a right-to-left field the arrows move the way the text reads.
    const bool swap_arrows = options.rtl;
    // The key map is shared by all of ImGui, so the swap must be undone right after the input, or
    // the other widgets would see their arrows reversed.
    if (swap_arrows) std::swap(io.KeyMap[ImGuiKey_LeftArrow], io.KeyMap[ImGuiKey_RightArrow]);
    // InputText stands first so that it runs in a frame with handed-in text too; the other way
    // round, the || would skip it.
    response.changed = ImGui::InputText(name.c_str(), &text) || handed_in;
    ImGui::PopItemFlag();
    if (swap_arrows) std::swap(io.KeyMap[ImGuiKey_LeftArrow], io.KeyMap[ImGuiKey_RightArrow]);
    item = ImGui::GetItemID();
    response.uid = item;
    ImGui::PopStyleColor(2);
    ImGui::PopStyleVar();
  });
  // These queries are about the last item submitted, so no other ImGui item may come between the
  // input and them.
  response.hovered = ImGui::IsItemHovered();
  response.focused = ImGui::IsItemActive();
  response.clicked = ImGui::IsItemClicked();
  if (response.focused && gui_.focused_uid() != item) {
    // Taken by a click or by the view: the toolkit's focus follows.
    gui_.take_focus(item, response.clicked);
  }
  const Rect& r = response.rect;
  const Rect inner{r.left + margin_x, r.top, r.right - margin_x, r.bottom};
  const bidi::FontId body = style().font(TextStyle::Body);
  // Only the field being edited has a state. A null state below means no caret, no selection and
  // no correction of the pointer.
  ImGuiInputTextState* state = response.focused ? ImGui::GetInputTextState(item) : nullptr;
  // An empty field is still laid out while it is edited, because its caret needs a line to stand
  // on.
  if (!text.empty() || state) {
    const bidi::BidiFieldLayout line = bidi::layout_bidi_field(text_engine(), text, options.rtl, body);
    // The scroll outlives the frame in the window's storage, under a key seeded with the item's
    // id, so each id has its own. The reference holds only until the storage gains another entry,
    // which is why the final left edge is worked out before painting starts.
    float& scroll = *imgui_window(window_)->StateStorage.GetFloatRef(ImHashStr("##field-scroll", 0, item), 0.0f);
    const auto origin = [&] { return options.rtl ? inner.right - line.width + scroll : inner.left - scroll; };
    if (state) follow_pointer(*state, line, text, origin(), response);
    std::size_t caret = 0;
    std::size_t select_from = 0;
    std::size_t select_to = 0;
    if (state) {
      caret = byte_offset(text, state->Stb.cursor);
      select_from = byte_offset(text, state->Stb.select_start);
      select_to = byte_offset(text, state->Stb.select_end);
      // Keep the caret in view: scrolling moves the text towards the side the caret left by.
      const float at = origin() + bidi::field_caret_x(line, caret);
      // The distance is signed. From left to right, a caret at 130 in an area ending at 100 gives
      // 30, and scrolling by 30 brings it to 100. From right to left, a caret at -10 gives -10;
      // the scroll grows by 10 and the text moves right.
      const float beyond = at > inner.right ? at - inner.right : at < inner.left ? at - inner.left : 0.0f;
      scroll += options.rtl ? -beyond : beyond;
    }
    // A line that fits goes back to zero, and after a deletion the end of a long line can't pull
    // away from the field's edge.
    scroll = std::clamp(scroll, 0.0f, std::max(0.0f, line.width - inner.width()));
    const float left = origin();
    const float top = inner.centre().y - line.height / 2;
    if (is_visible(r)) {
      // The extra point leaves room for a caret standing exactly on the inner edge.
      clip_scope(inner.expand(1.0f), [&](Ui&) {
        // Painted before the text so that it lies beneath it. In mixed-direction text one
        // selection can cover several separate stretches of the line.
        for (const bidi::FieldSpan& span : bidi::field_selection_spans(line, select_from, select_to)) {
          fill_rect({left + span.left, top, left + span.right, top + line.height}, visuals().selection.bg_fill);
        }
        for (const bidi::PlacedBlock& placed : line.blocks) {
          text_painter().paint_text_block(left + placed.x, top + (line.height - placed.block->height) / 2,
                                          *placed.block, visuals().text_colour());
        }
        // The caret shows for the first 0.8 of each 1.2 seconds. A timer at or below zero also
        // shows it, as does blinking being switched off.
        const bool blink_on = !io.ConfigInputTextCursorBlink || state == nullptr || state->CursorAnim <= 0.0f ||
                              std::fmod(state->CursorAnim, 1.20f) <= 0.80f;
        if (state && blink_on) {
          const float x = std::round(left + bidi::field_caret_x(line, caret));
          fill_rect({x, top, x + 1.0f, top + line.height}, visuals().text_colour());
        }
      });
    }
  }
  // The hint goes through the text engine: ImGui's own font has no Arabic or CJK glyphs.
  if (text.empty() && !response.focused && !options.hint.empty() && is_visible(response.rect)) {
    const TextHandle& hint = text_handle(options.hint, options.rtl, body);
    const float top = inner.centre().y - hint.height() / 2;
    clip_scope(inner, [&](Ui&) {
      paint_text(hint, {inner.left, top, inner.right, top + hint.height()},
                 options.rtl ? bidi::BidiAlign::Right : bidi::BidiAlign::Left, visuals().weak_text());
    });
  }
  WidgetRecord record;
  record.id = std::string(id);
  record.text = text;
  record.value = text;
  record.label = std::string(options.label.empty() ? options.hint : options.label);
  record.role = WidgetRole::TextField;
  record.enabled = response.enabled;
  record.tone = response.focused ? "focused" : "text-field";
  this->record(response, std::move(record));
  return response;
}

// The popup is tied to the button by one id, used to ask whether it is open, to open it and to
// show it. Its state is read before the click is handled, so the button's look and its record
// change a frame after the click that opens it.
Response Ui::combo(std::string_view id, std::string_view preview, bool rtl, float width,
                   const std::function<void(Ui&)>& items) {
  const float height = std::max(style().spacing.interaction_size.y, ImGui::GetFrameHeight());
  Response response = allocate(id, {width, height}, Sense::Click);
  const std::string popup_name = "##popup-" + std::string(id);
  const ImGuiID popup_id = imgui_window(window_)->GetID(popup_name.c_str());
  const bool open = ImGui::IsPopupOpen(popup_id, ImGuiPopupFlags_None);
  if (is_visible(response.rect)) {
    const InteractionState state =
        interaction_state(response.hovered, response.held, response.focused, response.clicked);
    const WidgetVisuals& look = open ? visuals().open : state_visuals(visuals(), state);
    fill_rect(response.rect, look.weak_bg_fill, look.corner_radius);
    stroke_rect(response.rect, look.bg_stroke, look.corner_radius);
    // The same padding goes before the text, between text and arrow, and after the arrow, hence
    // the three taken off below: a width of 200 with a padding of 12 and an arrow of 9 leaves 155.
    const float pad = style().spacing.button_padding.x + 4.0f;
    const float arrow = height * 0.3f;
    // The arrow sits at the end edge; the preview takes the rest.
    const float arrow_x = rtl ? response.rect.left + pad + arrow / 2 : response.rect.right - pad - arrow / 2;
    const float mid = response.rect.centre().y;
    polyline(
        {{arrow_x - arrow / 2, mid - arrow / 4}, {arrow_x, mid + arrow / 4}, {arrow_x + arrow / 2, mid - arrow / 4}},
        false, {1.5f, look.fg_stroke.colour});
    const float text_width = std::max(0.0f, response.rect.width() - 3 * pad - arrow);
    const TextHandle& shown = text_handle(preview, rtl, style().font(TextStyle::Body));
    // The rectangle hugs a short preview at its starting side. A longer one is held to the free
    // width, and the clip keeps it off the arrow.
    const float left = rtl ? response.rect.right - pad - std::min(shown.width(), text_width) : response.rect.left + pad;
    const Rect text_rect{left, mid - shown.height() / 2, left + std::min(shown.width(), text_width),
                         mid + shown.height() / 2};
    clip_scope(text_rect.expand(1.0f), [&](Ui&) {
      paint_text(shown, text_rect, rtl ? bidi::BidiAlign::Right : bidi::BidiAlign::Left, visuals().text_colour());
    });
  }
  if (response.clicked && response.enabled) ImGui::OpenPopupEx(popup_id, ImGuiPopupFlags_None);
  WidgetRecord record;
  record.id = std::string(id);
  record.text = std::string(preview);
  record.role = WidgetRole::Button;
  record.enabled = response.enabled;
  record.selected = open;
  record.expandable = true;
  record.expanded = open;
  record.tone = "combo";
  this->record(response, std::move(record));

  // Called in each frame whether or not there was a click. The window's padding is taken off both
  // sides so that the popup's outer width matches the button's.
  popup(popup_id, response.rect, false, rtl, width - 2 * ImGui::GetStyle().WindowPadding.x, false,
        [&](Ui& inner) { inner.column(rtl, items, width - 2 * ImGui::GetStyle().WindowPadding.x); });
  return response;
}

// Points gather in the draw list's current path, and PathStroke draws and then empties it. Leaving
// early before the first point is added keeps stray points out of the next shape.
void Ui::polyline(const std::vector<Vec2>& points, bool closed, const Stroke& stroke) {
  if (points.size() < 2 || stroke.width <= 0.0f || alpha(stroke.colour) == 0) return;
  ImDrawList* list = imgui_window(window_)->DrawList;
  for (const Vec2& p : points) list->PathLineTo(to_imgui(p));
  list->PathStroke(to_imgui_colour(stroke.colour), closed ? ImDrawFlags_Closed : ImDrawFlags_None, stroke.width);
}

// The points must outline a convex shape, in clockwise order for ImGui's anti-aliased edges. Fewer
// than three points enclose no area and draw nothing.
void Ui::fill_convex(const std::vector<Vec2>& points, Colour colour) {
  if (points.size() < 3 || alpha(colour) == 0) return;
  std::vector<ImVec2> converted;
  converted.reserve(points.size());
  for (const Vec2& p : points) converted.push_back(to_imgui(p));
  imgui_window(window_)->DrawList->AddConvexPolyFilled(converted.data(), static_cast<int>(converted.size()),
                                                       to_imgui_colour(colour));
}

}  // namespace tolvane::ui
