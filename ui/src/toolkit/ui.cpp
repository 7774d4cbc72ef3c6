#include "ui/toolkit/ui.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <string>

#include "bidi/bidi_layout.h"
#include "imgui_convert.h"
#include "imgui_stdlib.h"
#include "imgui_style.h"
#include "ui/text/text_engine.h"
#include "ui/toolkit/display_scale.h"
#include "ui/toolkit/gui.h"
#include "ui/toolkit/image_cache.h"
#include "ui/toolkit/popup_placement.h"
#include "ui/toolkit/shadow.h"

namespace tolvane::ui {

namespace {

// Hover texts wrap at this width.
constexpr float kTooltipWidth = 360.0f;

ImGuiWindow* imgui_window(void* window) { return static_cast<ImGuiWindow*>(window); }

// Where a record can be seen, and what scrolls to bring it into view: the window it is drawn in,
// as far as that window's clip (a scroll area's view, a clipped cell) shows it.
void note_view(WidgetRecord& record, const ImGuiWindow* w) {
  record.clip = from_imgui(w->ClipRect);
  record.area = w->ID;
}

}  // namespace

// The engine's painter on one draw list, at the opacity of the moment each text is painted.
class OpacityPainter final : public bidi::TextPainter {
 public:
  OpacityPainter(ImDrawList& list, TextEngine& engine, void* texture) : painter_(list, engine, texture) {}
  void paint_text_block(float x, float y, const bidi::TextBlock& block, bidi::Colour colour) override {
    painter_.paint_text_block(x, y, block, scale_colour(colour, ImGui::GetStyle().Alpha));
  }
  void paint(const TextHandle& handle, const bidi::Rect& rect, bidi::BidiAlign align, bidi::Colour colour) {
    painter_.paint(handle, rect, align, scale_colour(colour, ImGui::GetStyle().Alpha));
  }

 private:
  DrawListTextPainter painter_;
};

Ui::Ui(Gui& gui, void* window)
    : gui_(gui),
      window_(window),
      painter_(
          std::make_unique<OpacityPainter>(*imgui_window(window)->DrawList, gui.text_engine(), gui.glyph_texture())) {
  layouts_.emplace_back(Flow{});
}

Ui::~Ui() = default;

const Style& Ui::style() const { return gui_.style(); }
bool Ui::dark() const { return gui_.dark(); }
TextEngine& Ui::text_engine() { return gui_.text_engine(); }

float Ui::available_width() const {
  const Layout& layout = layouts_.back();
  if (const auto* row = std::get_if<RowLayout>(&layout)) return row->remaining_width();
  if (const auto* column = std::get_if<ColumnLayout>(&layout)) return column->width();
  ImGuiWindow* w = imgui_window(window_);
  return std::max(0.0f, w->WorkRect.Max.x - w->DC.CursorPos.x);
}

Vec2 Ui::cursor() const { return const_cast<Ui*>(this)->next_rect({0.0f, 0.0f}, false).min(); }

Rect Ui::clip_rect() const { return from_imgui(imgui_window(window_)->ClipRect); }

bool Ui::enabled() const { return (ImGui::GetCurrentContext()->CurrentItemFlags & ImGuiItemFlags_Disabled) == 0; }

Rect Ui::next_rect(Vec2 size, bool commit) {
  const auto place = [&](auto& layout) {
    if (!commit) {
      auto probe = layout;
      return probe.place(size);
    }
    const Rect rect = layout.place(size);
    note_extent(rect);
    return rect;
  };
  Layout& layout = layouts_.back();
  if (auto* row = std::get_if<RowLayout>(&layout)) return place(*row);
  if (auto* column = std::get_if<ColumnLayout>(&layout)) {
    if (!menu_ || !commit) return place(*column);
    // A menu's entries are bars across the menu, so that the pointer anywhere on one takes it
    // and a submenu's opener ends at the menu's edge.
    const Rect rect = column->span(column->place(size));
    note_extent(rect);
    return rect;
  }
  ImGuiWindow* w = imgui_window(window_);
  const Rect rect = Rect::from_min_size(from_imgui(w->DC.CursorPos), size);
  if (commit) {
    ImGui::ItemSize(ImVec2(size.x, size.y));
    // ImGui floors its line positions; the content's true extent keeps panels from cutting it.
    note_extent(rect);
  }
  return rect;
}

void Ui::note_extent(const Rect& rect) {
  ImGuiWindow* w = imgui_window(window_);
  w->DC.CursorMaxPos.x = std::max(w->DC.CursorMaxPos.x, rect.right);
  w->DC.CursorMaxPos.y = std::max(w->DC.CursorMaxPos.y, rect.bottom);
  // ImGui measures content from the start edge on; right to left, content can lie before it.
  extent_ = extent_ ? Rect{std::min(extent_->left, rect.left), std::min(extent_->top, rect.top),
                           std::max(extent_->right, rect.right), std::max(extent_->bottom, rect.bottom)}
                    : rect;
}

Vec2 Ui::content_size() const {
  const ImGuiWindow* w = imgui_window(window_);
  Rect covered{w->DC.CursorStartPos.x, w->DC.CursorStartPos.y, w->DC.CursorMaxPos.x, w->DC.CursorMaxPos.y};
  if (extent_) {
    covered = {std::min(covered.left, extent_->left), std::min(covered.top, extent_->top),
               std::max(covered.right, extent_->right), std::max(covered.bottom, extent_->bottom)};
  }
  return {std::max(0.0f, covered.width()), std::max(0.0f, covered.height())};
}

Response Ui::allocate(std::string_view id, Vec2 size, Sense sense) {
  return interact(id, next_rect({std::max(0.0f, size.x), std::max(0.0f, size.y)}, true), sense);
}

Response Ui::interact(std::string_view id, const Rect& rect, Sense sense) { return respond(id, rect, sense, false); }

Response Ui::backdrop(std::string_view id, const Rect& rect) { return respond(id, rect, Sense::Click, true); }

Response Ui::respond(std::string_view id, const Rect& rect, Sense sense, bool overlap) {
  Response response;
  response.rect = rect;
  response.enabled = enabled();
  ImGuiWindow* w = imgui_window(window_);
  const ImRect bb = to_imgui(response.rect);
  // An empty id would be the window's own; ImGui refuses that.
  if (id.empty()) id = "##unnamed";
  std::string key;
  if (sense == Sense::Click && key_) {
    key = std::move(*key_);
    key_.reset();
    id = key;
  }
  const ImGuiID imgui_id = sense == Sense::Click ? w->GetID(id.data(), id.data() + id.size()) : 0;
  response.uid = imgui_id;
  // A key activation is a click, whether or not the widget is in view.
  const bool activated = imgui_id != 0 && response.enabled && gui_.activated_by_keys(imgui_id);
  if (imgui_id != 0 && gui_.focus_arriving(imgui_id)) ImGui::ScrollToBringRectIntoView(w, bb);
  if (imgui_id != 0) response.focused = gui_.focused_uid() == imgui_id && gui_.focus_visible();
  if (!ImGui::ItemAdd(bb, imgui_id)) {
    response.clicked = activated;
    return response;
  }
  if (sense == Sense::Click) {
    bool hovered = false;
    bool held = false;
    // Overlap mode: a widget submitted later over the area and hovered last frame keeps the pointer.
    response.clicked = ImGui::ButtonBehavior(bb, imgui_id, &hovered, &held,
                                             overlap ? static_cast<ImGuiButtonFlags>(ImGuiButtonFlags_AllowItemOverlap)
                                                     : static_cast<ImGuiButtonFlags>(ImGuiButtonFlags_None));
    if (overlap) ImGui::SetItemAllowOverlap();
    if (response.clicked) {
      // A click gives the widget focus, without the mark.
      gui_.take_focus(imgui_id, true);
      response.focused = false;
    }
    response.clicked = response.clicked || activated;
    response.hovered = hovered;
    response.held = held;
    response.double_clicked = hovered && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left);
    // ImGui tells whether a drag is past its threshold, not when it got there: the widget keeps
    // last frame's answer.
    const ImGuiID drag_key = imgui_id ^ 0x5d7a6u;
    if (held) {
      bool* dragging = w->StateStorage.GetBoolRef(drag_key, false);
      const bool past = ImGui::IsMouseDragging(ImGuiMouseButton_Left);
      response.drag_started = past && !*dragging;
      *dragging = past;
    } else if (w->StateStorage.GetBool(drag_key, false)) {
      w->StateStorage.SetBool(drag_key, false);
    }
  } else {
    response.hovered = ImGui::IsItemHovered();
  }
  return response;
}

bool Ui::pointer_over(const Rect& rect) const {
  const ImVec2 pointer = ImGui::GetIO().MousePos;
  const Vec2 at{pointer.x, pointer.y};
  const ImGuiContext& g = *ImGui::GetCurrentContext();
  const ImGuiWindow* w = imgui_window(window_);
  const bool window_hovered = g.HoveredWindow != nullptr && g.HoveredWindow->RootWindow == w->RootWindow;
  return window_hovered && rect.contains(at) && clip_rect().contains(at);
}

Rect Ui::max_rect() const {
  ImGuiWindow* w = imgui_window(window_);
  return from_imgui(w->WorkRect);
}

bool Ui::prefers_rtl() const {
  const Layout& layout = layouts_.back();
  if (const auto* row = std::get_if<RowLayout>(&layout)) return row->rtl();
  if (const auto* column = std::get_if<ColumnLayout>(&layout)) return column->align_end();
  return false;
}

void Ui::add_space(Vec2 size) { next_rect(size, true); }

void Ui::begin_disabled(bool disabled) { ImGui::BeginDisabled(disabled); }
void Ui::end_disabled() { ImGui::EndDisabled(); }
void Ui::open_container(WidgetRecord record) {
  ImGuiWindow* w = imgui_window(window_);
  // The focus rules' scope: known by its id within the current id scope, which holds from frame to
  // frame.
  scopes_.push_back(w->GetIDNoKeepAlive(record.id.data(), record.id.data() + record.id.size()));
  // Known by its id path, as a widget is (apart from any widget of the same id): a card keeps its
  // identity when the cards drawn before it change as the library scrolls.
  if (record.uid == 0 && !record.id.empty()) {
    const std::string key = record.id + "##container";
    record.uid = w->GetID(key.data(), key.data() + key.size());
  }
  note_view(record, w);
  gui_.widget_log().open_container(std::move(record));
}
void Ui::close_container(std::optional<Rect> rect) {
  scopes_.pop_back();
  gui_.widget_log().close_container(rect);
}

void Ui::push_id(std::string_view id) { ImGui::PushID(id.data(), id.data() + id.size()); }
void Ui::pop_id() { ImGui::PopID(); }

Rect Ui::row(bool rtl, const std::function<void(Ui&)>& content, float height, std::optional<float> spacing) {
  const float width = available_width();
  const float line = height > 0.0f ? height : style().spacing.interaction_size.y;
  const auto* parent_row = std::get_if<RowLayout>(&layouts_.back());
  const float parent_line = parent_row != nullptr ? parent_row->line_height() : 0.0f;
  const Rect start = next_rect({width, std::max(line, parent_line)}, false);
  layouts_.emplace_back(RowLayout(start.min(), width, line, spacing.value_or(style().spacing.item_spacing.x), rtl));
  enter_row(rtl, content);
  const RowLayout done = std::get<RowLayout>(layouts_.back());
  layouts_.pop_back();
  next_rect({width, std::max(done.height(), parent_line)}, true);
  return done.used_rect();
}

void Ui::enter_row(bool rtl, const std::function<void(Ui&)>& content) {
  const std::uint32_t outer = against_reading_row_;
  if (outer == 0 && rtl != gui_.reading_rtl()) against_reading_row_ = gui_.number_row_against_reading();
  content(*this);
  against_reading_row_ = outer;
}

Rect Ui::column(bool align_end, const std::function<void(Ui&)>& content, float width, std::optional<float> spacing) {
  const float w = width > 0.0f ? width : available_width();
  const auto* parent_row = std::get_if<RowLayout>(&layouts_.back());
  const float parent_line = parent_row != nullptr ? parent_row->line_height() : 0.0f;
  const Rect start = next_rect({w, parent_line}, false);
  layouts_.emplace_back(ColumnLayout(start.min(), w, spacing.value_or(style().spacing.item_spacing.y), align_end));
  content(*this);
  const ColumnLayout done = std::get<ColumnLayout>(layouts_.back());
  layouts_.pop_back();
  const Rect taken = next_rect({w, std::max(done.height(), parent_line)}, true);
  return {taken.left, taken.top, taken.right, taken.top + done.height()};
}

Rect Ui::frame(Vec2 margin, Colour fill, const std::function<void(Ui&)>& content, std::optional<float> spacing) {
  // The content is drawn into the upper channel first, so that the fill, known only once the
  // content is measured, still lies beneath it. A splitter of its own lets frames nest.
  ImDrawList* list = imgui_window(window_)->DrawList;
  ImDrawListSplitter splitter;
  splitter.Split(list, 2);
  splitter.SetCurrentChannel(list, 1);
  const float w = available_width();
  const auto* parent_row = std::get_if<RowLayout>(&layouts_.back());
  const float parent_line = parent_row != nullptr ? parent_row->line_height() : 0.0f;
  const Rect start = next_rect({w, parent_line}, false);
  layouts_.emplace_back(ColumnLayout(start.min() + margin, std::max(0.0f, w - 2 * margin.x),
                                     spacing.value_or(style().spacing.item_spacing.y), false));
  content(*this);
  const ColumnLayout done = std::get<ColumnLayout>(layouts_.back());
  layouts_.pop_back();
  const float height = done.height() + 2 * margin.y;
  const Rect taken = next_rect({w, std::max(height, parent_line)}, true);
  const Rect framed{taken.left, taken.top, taken.right, taken.top + height};
  splitter.SetCurrentChannel(list, 0);
  fill_rect(framed, fill);
  splitter.Merge(list);
  return framed;
}

Rect Ui::scroll_area(std::string_view id, const ScrollOptions& options, const std::function<void(Ui&)>& content) {
  ImGuiWindow* w = imgui_window(window_);
  if (id.empty()) id = "##scroll";
  const ImGuiID imgui_id = w->GetID(id.data(), id.data() + id.size());
  const bool fits_content = options.max_height.has_value();
  float height = std::max(0.0f, ImGui::GetContentRegionAvail().y);
  float content_height = 0.0f;
  if (fits_content) {
    // The content's height is known only once it is drawn: last frame's measure sizes this one.
    const float limit = std::max(0.0f, *options.max_height);
    content_height = gui_.measured_scroll_height(imgui_id).value_or(limit);
    height = std::min(limit, content_height);
  }
  const Vec2 size{available_width(), height};
  const bool flow = std::holds_alternative<Flow>(layouts_.back());
  const Rect rect = next_rect(size, !flow);
  const ImVec2 resume = w->DC.CursorPos;
  ImGui::SetCursorScreenPos(to_imgui(rect.min()));
  if (options.bar_width > 0.0f) {
    ImGui::PushStyleVar(ImGuiStyleVar_ScrollbarSize, options.bar_width);
    ImGui::PushStyleVar(ImGuiStyleVar_GrabMinSize, 12.0f);
  }
  ImGuiWindowFlags flags = ImGuiWindowFlags_NoBackground;
  if (options.horizontal) flags |= ImGuiWindowFlags_HorizontalScrollbar;
  // An empty size would make ImGui stretch the child over what is left of the window.
  if (ImGui::BeginChild(imgui_id, ImVec2(std::max(1.0f, size.x), std::max(1.0f, size.y)), false, flags)) {
    ImGuiWindow* child = ImGui::GetCurrentWindow();
    {
      Ui inner(gui_, child);
      // What scrolls inside a card or pane still belongs to it.
      if (!scopes_.empty()) inner.scopes_.push_back(scopes_.back());
      content(inner);
    }
    if (fits_content) {
      const float measured = std::max(0.0f, child->DC.CursorMaxPos.y - child->DC.CursorStartPos.y);
      if (std::abs(measured - content_height) > 0.5f) gui_.request_repaint(RepaintDelay::Now);
      gui_.measure_scroll_height(imgui_id, measured);
    }
  }
  ImGui::EndChild();
  if (options.bar_width > 0.0f) ImGui::PopStyleVar(2);
  if (flow) {
    note_extent(rect);
  } else {
    // A row or column places its items itself; ImGui's cursor goes back to where its flow was.
    w->DC.CursorPos = resume;
  }
  return rect;
}

bool Ui::scroll_to_top(float y) {
  ImGuiWindow* w = imgui_window(window_);
  const float target = std::max(0.0f, w->Scroll.y + (y - w->InnerRect.Min.y));
  // In the frame an area appears in, its scroll range is last frame's (or none): not yet known.
  const bool known = !w->Appearing;
  if (known && (std::abs(target - w->Scroll.y) <= 0.5f || (target > w->Scroll.y && w->Scroll.y >= w->ScrollMax.y)))
    return true;
  ImGui::SetScrollY(w, target);
  gui_.request_repaint(RepaintDelay::Now);
  return false;
}

void Ui::separator() {
  const float gap = style().spacing.item_spacing.y;
  const Rect rect = next_rect({available_width(), 1.0f + gap}, true);
  const float y = std::floor(rect.centre().y) + 0.5f;
  line({rect.left, y}, {rect.right, y}, {1.0f, visuals().noninteractive.bg_stroke.colour});
}

bool Ui::popup_menu(std::string_view id, const Response& opener, bool submenu, bool rtl,
                    const std::function<void(Ui&)>& content) {
  if (id.empty()) id = "##menu";
  ImGuiWindow* here = imgui_window(window_);
  const ImGuiID popup_id = here->GetID(id.data(), id.data() + id.size());
  const bool open = ImGui::IsPopupOpen(popup_id, ImGuiPopupFlags_None);
  const unsigned root = here->RootWindow->ID;
  const bool title = !submenu && (here->RootWindow->Flags & ImGuiWindowFlags_Popup) == 0;
  if (opener.uid != 0 && opener.enabled) {
    if (title) gui_.focus_frame().menu_titles.push_back({opener.uid, opener.rect, root});
    if (submenu) gui_.focus_frame().submenu_openers.emplace_back(opener.uid, rtl);
  }
  // A sibling submenu that is open holds the keyboard and blocks the hover of the menu beneath
  // it: the pointer over the opener is what counts.
  const bool pointed = submenu && (opener.hovered || pointer_over(opener.rect));
  // Another menu of the same bar was open when this title was pressed: the press closed that one,
  // and this one opens in the next frame.
  const bool switched = !submenu && gui_.menu_switched_to(popup_id);
  if (!open && opener.enabled && (submenu ? pointed || opener.clicked : opener.clicked || switched)) {
    ImGui::OpenPopupEx(popup_id, ImGuiPopupFlags_None);
    if (title) gui_.set_menu_window(root);
  }
  // The opener, recorded just before, tells assistive technology that it opens a menu.
  std::string name;
  if (WidgetRecord* opener_record = gui_.widget_log().last();
      opener_record != nullptr && opener_record->rect == opener.rect) {
    opener_record->expandable = true;
    opener_record->expanded = ImGui::IsPopupOpen(popup_id, ImGuiPopupFlags_None);
    name = opener_record->label.empty() ? opener_record->text : opener_record->label;
  }
  menu_name_ = std::move(name);
  if (title && !open && opener.enabled && gui_.menu_window() == root && gui_.popup_open() &&
      ImGui::IsMouseClicked(ImGuiMouseButton_Left, false) && pointer_over(opener.rect)) {
    gui_.switch_menu_next_frame(popup_id);
    gui_.request_repaint(RepaintDelay::Now);
  }
  Rect anchor = opener.rect;
  if (submenu) {
    // A submenu opens against the edge of the menu it belongs to, its first entry level with its
    // opener.
    const ImGuiWindow* menu = imgui_window(window_);
    const float padding_y = ImGui::GetStyle().WindowPadding.y;
    anchor = {menu->Pos.x, opener.rect.top - padding_y, menu->Pos.x + menu->Size.x, opener.rect.bottom};
  }
  return popup(popup_id, anchor, submenu, rtl, 0.0f, true, content);
}

bool Ui::popup(unsigned popup_id, const Rect& anchor, bool submenu, bool rtl, float min_width, bool menu,
               const std::function<void(Ui&)>& content) {
  if (!ImGui::IsPopupOpen(popup_id, ImGuiPopupFlags_None)) return false;
  // ImGui sizes a popup from the content of its last frame and keeps a new one hidden for its
  // first: placing it needs that size before it begins, and right-to-left content, which grows
  // past the start edge, needs its own measure.
  const std::optional<Vec2> known = gui_.measured_popup_size(popup_id);
  const Vec2 padding = from_imgui(ImGui::GetStyle().WindowPadding);
  std::optional<Vec2> content_size;
  if (known) {
    content_size = Vec2{std::ceil(std::max(known->x, min_width)), std::ceil(known->y)};
    const Vec2 size{content_size->x + 2 * padding.x, content_size->y + 2 * padding.y};
    // Given by its top-right corner: ImGui places a child menu by its own rules unless it is
    // positioned with a pivot.
    const Rect placed = place_popup(anchor, size, gui_.screen_rect(), submenu, rtl);
    ImGui::SetNextWindowPos(ImVec2(placed.right, placed.top), ImGuiCond_Always, ImVec2(1.0f, 0.0f));
    ImGui::SetNextWindowContentSize(to_imgui(*content_size));
  } else {
    ImGui::SetNextWindowPos(to_imgui(submenu ? Vec2{anchor.right, anchor.top} : Vec2{anchor.left, anchor.bottom}));
  }
  ImGuiWindowFlags flags = ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoMove |
                           ImGuiWindowFlags_NoSavedSettings;
  // A child menu closes together with the menu it was opened from.
  if (submenu) flags |= ImGuiWindowFlags_ChildMenu;
  push_popup_frame_colours();
  const bool begun = ImGui::BeginPopupEx(popup_id, flags);
  pop_popup_frame_colours();
  if (!begun) return false;
  paint_popup_frame(visuals());
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  // Keyboard focus stays in the popup; its entries take the arrows.
  gui_.focus_frame().traps.push_back(window->ID);
  gui_.focus_frame().menus.push_back({window->ID, rtl, submenu});
  Vec2 measured;
  {
    Ui inner(gui_, window);
    inner.menu_ = menu;
    WidgetRecord container;
    container.id = "popup-" + std::to_string(popup_id);
    container.label = std::exchange(menu_name_, {});
    container.role = WidgetRole::Menu;
    note_view(container, window);
    gui_.widget_log().open_container(std::move(container));
    content(inner);
    gui_.widget_log().close_container(Rect::from_min_size(from_imgui(window->Pos), from_imgui(window->Size)));
    measured = inner.content_size();
  }
  measured.x = std::max(measured.x, min_width);
  if (window->Appearing || window->Hidden || !content_size ||
      std::abs(std::ceil(measured.x) - content_size->x) > 0.5f ||
      std::abs(std::ceil(measured.y) - content_size->y) > 0.5f) {
    // Shown, or shown at its size, only in a frame still to come.
    gui_.request_repaint(RepaintDelay::Now);
  }
  gui_.measure_popup_size(popup_id, measured);
  ImGui::EndPopup();
  return true;
}

void Ui::close_menu() { ImGui::CloseCurrentPopup(); }

Rect Ui::row_at(const Rect& rect, bool rtl, const std::function<void(Ui&)>& content) {
  layouts_.emplace_back(RowLayout(rect.min(), rect.width(), rect.height(), style().spacing.item_spacing.x, rtl));
  enter_row(rtl, content);
  const RowLayout done = std::get<RowLayout>(layouts_.back());
  layouts_.pop_back();
  return done.used_rect();
}

Rect Ui::column_at(const Rect& rect, bool align_end, const std::function<void(Ui&)>& content) {
  layouts_.emplace_back(ColumnLayout(rect.min(), rect.width(), style().spacing.item_spacing.y, align_end));
  content(*this);
  const ColumnLayout done = std::get<ColumnLayout>(layouts_.back());
  layouts_.pop_back();
  return {rect.left, rect.top, rect.right, rect.top + done.height()};
}

void Ui::push_clip(const Rect& rect) { ImGui::PushClipRect(to_imgui(rect.min()), to_imgui(rect.max()), true); }
void Ui::pop_clip() { ImGui::PopClipRect(); }

void Ui::fill_rect(const Rect& rect, Colour colour, float corner_radius) {
  if (alpha(colour) == 0) return;
  imgui_window(window_)->DrawList->AddRectFilled(to_imgui(rect.min()), to_imgui(rect.max()), to_imgui_colour(colour),
                                                 corner_radius);
}

void Ui::stroke_rect(const Rect& rect, const Stroke& stroke, float corner_radius) {
  if (stroke.width <= 0.0f || alpha(stroke.colour) == 0) return;
  const float ppp = gui_.pixels_per_point();
  if (ppp != 1.0f) {
    // Between whole pixels a point-wide border would smear over two rows of them: the border goes
    // on the pixel grid, as whole pixels.
    const Rect snapped = snap_to_pixels(rect, ppp);
    const float width = snapped_line_width(stroke.width, ppp);
    ImDrawList* list = imgui_window(window_)->DrawList;
    if (corner_radius <= 0.0f) {
      const ImU32 colour = to_imgui_colour(stroke.colour);
      const auto band = [&](float l, float t, float r, float b) {
        if (r > l && b > t) list->AddRectFilled(ImVec2(l, t), ImVec2(r, b), colour);
      };
      band(snapped.left, snapped.top, snapped.right, snapped.top + width);
      band(snapped.left, snapped.bottom - width, snapped.right, snapped.bottom);
      band(snapped.left, snapped.top + width, snapped.left + width, snapped.bottom - width);
      band(snapped.right - width, snapped.top + width, snapped.right, snapped.bottom - width);
      return;
    }
    // ImGui strokes half a point inside the corners it is given, a half that is meant as a pixel.
    const Rect inside = snapped.expand(-width / 2 + 0.5f);
    list->AddRect(to_imgui(inside.min()), to_imgui(inside.max()), to_imgui_colour(stroke.colour), corner_radius, 0,
                  width);
    return;
  }
  const Rect inside = rect.expand(-stroke.width / 2);
  imgui_window(window_)->DrawList->AddRect(to_imgui(inside.min()), to_imgui(inside.max()),
                                           to_imgui_colour(stroke.colour), corner_radius, 0, stroke.width);
}

void Ui::line(Vec2 from, Vec2 to, const Stroke& stroke) {
  if (stroke.width <= 0.0f || alpha(stroke.colour) == 0) return;
  if (const std::optional<Rect> band = snapped_line_band(from, to, stroke.width, gui_.pixels_per_point())) {
    imgui_window(window_)->DrawList->AddRectFilled(to_imgui(band->min()), to_imgui(band->max()),
                                                   to_imgui_colour(stroke.colour));
    return;
  }
  imgui_window(window_)->DrawList->AddLine(to_imgui(from), to_imgui(to), to_imgui_colour(stroke.colour), stroke.width);
}

void Ui::fill_triangle(Vec2 a, Vec2 b, Vec2 c, Colour colour) {
  if (alpha(colour) == 0) return;
  imgui_window(window_)->DrawList->AddTriangleFilled(to_imgui(a), to_imgui(b), to_imgui(c), to_imgui_colour(colour));
}

void Ui::paint_text(Vec2 top_left, const bidi::TextBlock& block, Colour colour) {
  painter_->paint_text_block(top_left.x, top_left.y, block, colour);
}

void Ui::paint_text(const TextHandle& handle, const Rect& rect, bidi::BidiAlign align, Colour colour) {
  painter_->paint(handle, {rect.left, rect.top, rect.right, rect.bottom}, align, colour);
}

bidi::TextPainter& Ui::text_painter() { return *painter_; }

TextHandle& Ui::text_handle() { return gui_.text_handles().next(window_); }

const TextHandle& Ui::text_handle(std::string_view text, bool rtl, const bidi::FontId& font, float wrap_width) {
  TextHandle& handle = text_handle();
  handle.update(text_engine(), text, rtl, font, wrap_width);
  // A long text laid out in part goes on in the next frame.
  if (handle.pending()) gui_.request_repaint(RepaintDelay::Frame);
  return handle;
}

void Ui::spinner(const Rect& rect, Colour colour) {
  // A three-quarter arc that turns once a second.
  constexpr int kSegments = 24;
  const float radius = std::min(rect.width(), rect.height()) / 2 - 1.0f;
  if (radius <= 0.0f) return;
  const float start = static_cast<float>(std::fmod(gui_.now(), 1.0) * 2 * std::numbers::pi);
  ImDrawList* list = imgui_window(window_)->DrawList;
  list->PathArcTo(to_imgui(rect.centre()), radius, start, start + 1.5f * std::numbers::pi_v<float>, kSegments);
  list->PathStroke(to_imgui_colour(colour), 0, std::max(1.5f, radius / 4));
  gui_.request_repaint(RepaintDelay::Frame);
}

void Ui::image(const CachedImage& image, const Rect& rect, Colour tint) {
  if (!image.ok() || image.texture == nullptr) return;
  imgui_window(window_)->DrawList->AddImage(reinterpret_cast<ImTextureID>(image.texture), to_imgui(rect.min()),
                                            to_imgui(rect.max()), ImVec2(0, 0), ImVec2(1, 1), to_imgui_colour(tint));
}

void Ui::shadow(const Rect& rect, const Shadow& shadow) {
  for (const ShadowLayer& layer : shadow_layers(rect, shadow)) fill_rect(layer.rect, layer.colour);
}

void Ui::pointing_hand(const Response& response) {
  if (response.hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
}

void Ui::set_cursor(Cursor cursor) {
  switch (cursor) {
    case Cursor::Default:
      ImGui::SetMouseCursor(ImGuiMouseCursor_Arrow);
      break;
    case Cursor::PointingHand:
      ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
      break;
    case Cursor::ResizeNS:
      ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeNS);
      break;
    case Cursor::ResizeEW:
      ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeEW);
      break;
    case Cursor::ResizeNWSE:
      ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeNWSE);
      break;
    case Cursor::ResizeNESW:
      ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeNESW);
      break;
  }
}

void Ui::hover_text(const Response& response, std::string_view text, bool rtl) {
  // The hover text describes the widget recorded just before, also while the pointer is elsewhere.
  if (WidgetRecord* last = gui_.widget_log().last(); last != nullptr && last->rect == response.rect) {
    last->description = std::string(text);
  }
  if (!response.hovered || text.empty()) return;
  const auto shared = text_engine().layout_paragraphs(text, rtl, style().font(TextStyle::Body), kTooltipWidth);
  const bidi::BidiLayout& layout = *shared;
  push_popup_frame_colours();
  ImGui::BeginTooltip();
  pop_popup_frame_colours();
  paint_popup_frame(visuals());
  const Vec2 at = from_imgui(ImGui::GetCursorScreenPos());
  ImGui::Dummy(ImVec2(layout.width, layout.height));
  OpacityPainter painter(*ImGui::GetWindowDrawList(), text_engine(), gui_.glyph_texture());
  bidi::paint_bidi_lines(layout, painter, {at.x, at.y, at.x + layout.width, at.y + layout.height},
                         rtl ? bidi::BidiAlign::Right : bidi::BidiAlign::Left, visuals().text_colour());
  ImGui::EndTooltip();
}

void Ui::record(const Response& response, WidgetRecord record) {
  ImGuiWindow* w = imgui_window(window_);
  record.rect = response.rect;
  record.hovered = response.hovered;
  record.clicked = response.clicked;
  if (record.label.empty()) record.label = record.text;
  record.uid = response.uid != 0 ? response.uid : w->GetID(record.id.data(), record.id.data() + record.id.size());
  const bool focusable =
      response.uid != 0 && response.enabled && record.role != WidgetRole::Label && record.role != WidgetRole::Image;
  record.focused = focusable && response.uid == gui_.focused_uid();
  if (focusable) {
    Focusable f;
    f.uid = response.uid;
    f.rect = response.rect;
    f.region = gui_.focus_region();
    const unsigned root = w->RootWindow->ID;
    const std::vector<unsigned>& traps = gui_.focus_frame().traps;
    f.trap = std::find(traps.begin(), traps.end(), root) != traps.end() ? root : 0;
    f.group = focus_group_;
    f.window = root;
    f.index = static_cast<std::uint32_t>(gui_.focus_frame().focusables.size());
    f.text_field = record.role == WidgetRole::TextField;
    f.line = against_reading_row_;
    f.reading_start = gui_.reading_rtl() ? -response.rect.right : response.rect.left;
    f.scope = scopes_.empty() ? 0u : scopes_.back();
    gui_.focus_frame().focusables.push_back(f);
  }
  if (record.focused && gui_.focus_visible()) paint_focus_mark(response.rect);
  note_view(record, w);
  gui_.widget_log().add(std::move(record));
}

void Ui::paint_focus_mark(const Rect& rect) {
  // Around the widget, over whatever clips its own content, kept inside the window area so that
  // no side of it is cut off; painted once the frame's content is done, over what the widget's
  // own view draws after recording it (a card's surface is recorded before the card).
  ImGuiWindow* w = imgui_window(window_);
  constexpr float kWidth = 2.0f;
  constexpr float kGap = 2.0f;
  const Rect area = from_imgui(w->InnerClipRect);
  Rect ring = rect.expand(kGap + kWidth);
  ring = {std::max(ring.left, area.left), std::max(ring.top, area.top), std::min(ring.right, area.right),
          std::min(ring.bottom, area.bottom)};
  if (ring.width() <= 2 * kWidth || ring.height() <= 2 * kWidth) return;
  // The accent the selection is filled with reads on both themes.
  gui_.mark_focus(w->DrawList, area, ring, visuals().selection.bg_fill);
}

void Ui::trap_focus() {
  const unsigned root = imgui_window(window_)->RootWindow->ID;
  std::vector<unsigned>& traps = gui_.focus_frame().traps;
  if (std::find(traps.begin(), traps.end(), root) == traps.end()) traps.push_back(root);
}

bool Ui::focus_within() const {
  if (gui_.focused_uid() == 0) return true;
  const unsigned root = imgui_window(window_)->RootWindow->ID;
  const Focusable* focused = find_focusable(gui_.last_focus_frame().focusables, gui_.focused_uid());
  if (focused == nullptr) return true;
  // Last frame's record of the focused widget tells its window: its trap, or the region's.
  return focused->window == root;
}

std::optional<std::string> Ui::begin_key(std::string_view key) {
  // The prefix keeps keys apart from the texts widgets pass as ids.
  std::string id = "#key:";
  id += key;
  return std::exchange(key_, std::move(id));
}

unsigned Ui::begin_focus_group(std::string_view id) {
  const unsigned outer = focus_group_;
  // By name within the window area, whatever id scope each member is drawn in.
  focus_group_ = ImHashStr(id.data(), id.size(), imgui_window(window_)->RootWindow->ID);
  return outer;
}

void Ui::context_menu_opener(const Response& opener) {
  if (opener.uid != 0 && opener.enabled) {
    gui_.focus_frame().context_openers.push_back({opener.uid, opener.rect, scopes_.empty() ? 0u : scopes_.back()});
  }
}

}  // namespace tolvane::ui
