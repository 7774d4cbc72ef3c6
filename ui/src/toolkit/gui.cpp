#include "ui/toolkit/gui.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "imgui_convert.h"
#include "imgui_style.h"
#include "ui/text/glyph_cache.h"
#include "ui/text/text_engine.h"
#include "ui/toolkit/shadow.h"
#include "ui/toolkit/ui.h"

namespace tolvane::ui {

namespace {

// Half the grab area of a resizable panel's edge lies on each side of the edge.
constexpr float kResizeGrab = 3.0f;
// Frames in a row that request_settling_frame asks for before it waits for input again.
constexpr int kMaxSettlingFrames = 8;

int key_index(Key key) {
  switch (key) {
    case Key::Escape:
      return ImGui::GetKeyIndex(ImGuiKey_Escape);
    case Key::Enter:
      return ImGui::GetKeyIndex(ImGuiKey_Enter);
    case Key::Tab:
      return ImGui::GetKeyIndex(ImGuiKey_Tab);
    case Key::Left:
      return ImGui::GetKeyIndex(ImGuiKey_LeftArrow);
    case Key::Right:
      return ImGui::GetKeyIndex(ImGuiKey_RightArrow);
    case Key::Up:
      return ImGui::GetKeyIndex(ImGuiKey_UpArrow);
    case Key::Down:
      return ImGui::GetKeyIndex(ImGuiKey_DownArrow);
    case Key::F:
      // ImGui 1.86 names no letter keys beyond A, C, V, X, Y and Z; its GLFW back-end indexes keys
      // by GLFW key codes, whose letters are their ASCII capitals.
      return 'F';
    case Key::R:
      return 'R';
  }
  return -1;
}

// Keys of the focus model, as ImGui's GLFW back-end indexes them (GLFW key codes).
constexpr int kKeyF10 = 299;
constexpr int kKeyLeftAlt = 342;
constexpr int kKeyRightAlt = 346;
constexpr int kKeyMenu = 348;

bool pressed(int key, bool repeat = false) { return key >= 0 && ImGui::IsKeyPressed(key, repeat); }

}  // namespace

Gui::Gui(TextEngine& engine, UrlOpener urls)
    : engine_(engine), urls_(std::move(urls)), dark_style_(default_style(true)), light_style_(default_style(false)) {
  ImGuiIO& io = ImGui::GetIO();
  // Window geometry and UI memory belong to the settings file, not to an imgui.ini in whatever
  // folder the program was started from.
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
}

Gui::~Gui() = default;

bool Gui::dark() const { return resolve_dark_theme(preference_, system_dark_, fallback_dark_); }

Rect Gui::screen_rect() const {
  const ImVec2 size = ImGui::GetIO().DisplaySize;
  return {0.0f, 0.0f, size.x, size.y};
}

void Gui::begin_frame(double now) {
  now_ = now;
  repaint_.begin_frame(now);
  animations_.begin_frame();
  log_.clear();
  windows_.clear();
  consumed_.clear();
  begin_focus_frame();
  panels_ = PanelLayout(screen_rect());
  frame_dark_ = dark();
  apply_imgui_style(style(), ImGui::GetStyle());
  // The window lays the frame out in points and draws it at the scale it handed over.
  pixels_per_point_ = std::max(1.0f, display_pixels_per_point_);
  if (pixels_per_point_ != engine_.pixels_per_point()) {
    // A new display scale: glyphs and SVG pictures are made again at their new pixel sizes, from
    // this frame on, and those of the old scale go.
    engine_.glyphs().clear();
    images_.forget_drawn_sizes();
  }
  engine_.set_pixels_per_point(pixels_per_point_);
  images_.begin_frame();
  engine_.begin_frame();
  text_handles_.begin_frame();
  apply_scroll_request();
}

void Gui::request_scroll_into_view(unsigned area, const Rect& rect) {
  pending_scroll_ = ScrollRequest{area, rect};
  request_repaint(RepaintDelay::Now);
}

void Gui::apply_scroll_request() {
  if (!pending_scroll_) return;
  const ScrollRequest scroll = *std::exchange(pending_scroll_, std::nullopt);
  // Before the area's window begins this frame: its position and scroll are still those the
  // rectangle was taken at, and the new scroll applies when it begins. The windows around it
  // scroll too, so that a control in a nested area comes into sight.
  ImGuiWindow* window = ImGui::FindWindowByID(scroll.area);
  if (window == nullptr) return;
  ImGui::ScrollToRect(window, to_imgui(scroll.rect));
  // What comes into view is drawn in full in the frame after.
  request_repaint(RepaintDelay::Now);
}

void Gui::end_frame() {
  for (const std::string& url : std::exchange(pending_urls_, {})) urls_.open(url);
  if (animations_.in_progress()) request_repaint(RepaintDelay::Frame);
  // Text that found no room in the glyph atlas is drawn in the next frame, once the atlas has grown.
  if (engine_.glyphs().overflowed()) request_repaint(RepaintDelay::Now);
  // Text for a field this frame did not draw goes nowhere.
  pending_text_uid_ = 0;
  pending_text_.clear();
  end_focus_frame();
  request_settling_frame();

  // ImGui raises a window when it is clicked; the program's layers stay in their order instead.
  for (const Order order : {Order::Background, Order::Middle, Order::Foreground}) {
    for (const auto& [window, o] : windows_) {
      if (o == order) ImGui::BringWindowToDisplayFront(static_cast<ImGuiWindow*>(window));
    }
  }
  ImGuiContext& g = *ImGui::GetCurrentContext();
  const auto raise_imgui_windows = [&g](ImGuiWindowFlags kind) {
    std::vector<ImGuiWindow*> raise;
    for (ImGuiWindow* window : g.Windows) {
      if (window->Active && (window->Flags & kind) != 0 && (window->Flags & ImGuiWindowFlags_ChildWindow) == 0) {
        raise.push_back(window);
      }
    }
    for (ImGuiWindow* window : raise) ImGui::BringWindowToDisplayFront(window);
  };
  // Popups and menus over every layer but the tooltips.
  raise_imgui_windows(ImGuiWindowFlags_Popup);
  for (const auto& [window, o] : windows_) {
    if (o == Order::Tooltip) ImGui::BringWindowToDisplayFront(static_cast<ImGuiWindow*>(window));
  }
  raise_imgui_windows(ImGuiWindowFlags_Tooltip);
}

void Gui::request_settling_frame() {
  const ImGuiContext& g = *ImGui::GetCurrentContext();
  const ImGuiIO& io = g.IO;
  // ImGui takes more than one frame over an input: a popup opens hidden and sizes itself on the
  // frames after it, hovering and activation are decided from the frame before, keyboard
  // navigation resolves a frame late, and a theme changed during the frame drew ImGui's own
  // widgets in the old one. Nothing here holds once the input has settled, so idle stays idle.
  bool transition = false;
  for (int i = 0; i < IM_ARRAYSIZE(io.MouseDown); ++i)
    transition = transition || io.MouseClicked[i] || io.MouseReleased[i];
  for (int i = 0; i < IM_ARRAYSIZE(io.KeysDown); ++i) {
    const bool pressed = io.KeysDownDuration[i] == 0.0f;
    const bool released = !io.KeysDown[i] && io.KeysDownDurationPrev[i] >= 0.0f;
    transition = transition || pressed || released;
  }
  std::vector<unsigned> popups;
  popups.reserve(static_cast<std::size_t>(g.OpenPopupStack.Size));
  for (const ImGuiPopupData& popup : g.OpenPopupStack) popups.push_back(popup.PopupId);
  const bool unsettled = transition || dark() != frame_dark_ || g.ActiveId != g.ActiveIdPreviousFrame ||
                         g.HoveredId != g.HoveredIdPreviousFrame || g.NavId != settled_nav_ ||
                         popups != settled_popups_;
  settled_popups_ = std::move(popups);
  settled_nav_ = g.NavId;
  // Two widgets that take the hover from each other every frame must not keep the window drawing:
  // without new input, only so many frames in a row.
  settling_frames_ = transition || !unsettled ? 0 : settling_frames_ + 1;
  if (unsettled && settling_frames_ <= kMaxSettlingFrames) request_repaint(RepaintDelay::Now);
}

void Gui::window(std::string_view id, const Rect& rect, Order order, Colour fill, bool scroll,
                 const std::function<void(Ui&)>& content, std::optional<Vec2> margin, bool inputs) {
  ImGui::SetNextWindowPos(ImVec2(rect.left, rect.top));
  ImGui::SetNextWindowSize(ImVec2(std::max(1.0f, rect.width()), std::max(1.0f, rect.height())));
  ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize |
                           ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoCollapse;
  if (!scroll) flags |= ImGuiWindowFlags_NoScrollWithMouse;
  if (!inputs) flags |= ImGuiWindowFlags_NoInputs;
  if (order == Order::Background) flags |= ImGuiWindowFlags_NoBringToFrontOnFocus;
  ImGui::PushStyleColor(ImGuiCol_WindowBg, to_imgui_style_colour(fill));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
  const int pushed = margin ? 3 : 2;
  if (margin) ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(margin->x, margin->y));
  const std::string name(id);
  ImGui::Begin(name.c_str(), nullptr, flags);
  ImGui::PopStyleVar(pushed);
  ImGui::PopStyleColor();
  ImGuiWindow* imgui_window = ImGui::GetCurrentWindow();
  // Anti-aliased edges one pixel wide, not one point.
  imgui_window->DrawList->_FringeScale = 1.0f / pixels_per_point_;
  windows_.emplace_back(imgui_window, order);
  {
    Ui ui(*this, imgui_window);
    content(ui);
  }
  ImGui::End();
}

Rect Gui::panel(std::string_view id, PanelSide side, const PanelOptions& options,
                const std::function<void(Ui&)>& content) {
  const float margin =
      options.margin ? (side == PanelSide::Top || side == PanelSide::Bottom ? options.margin->y : options.margin->x)
                     : style().spacing.window_margin;
  const auto remembered = panel_depths_.find(id);
  std::optional<float> last;
  if (remembered != panel_depths_.end()) last = remembered->second;
  float depth = 0.0f;
  if (options.fixed) {
    depth = *options.fixed;
  } else if (options.resizable) {
    depth = std::clamp(last.value_or(options.initial), options.min, std::max(options.min, options.max));
  } else {
    depth = panel_depth(last, margin, options.initial, options.min, options.max);
  }
  const Rect rect = panels_.take(side, depth);
  // Reading order, region by region: header and toolbars, the side panes, the central panel, the
  // status bar, then the areas above them.
  region_ = side == PanelSide::Top ? 0 : side == PanelSide::Bottom ? 3 : 1;
  const Visuals& visuals = style().visuals;
  window(
      id, rect, Order::Background, options.fill.value_or(visuals.panel_fill), false,
      [&](Ui& ui) {
        content(ui);
        ImGuiWindow* w = ImGui::GetCurrentWindow();
        // Measured before the edge handle, which is not content.
        const Vec2 measured = from_imgui(w->DC.CursorMaxPos) - from_imgui(w->DC.CursorStartPos);
        const bool vertical = side == PanelSide::Top || side == PanelSide::Bottom;
        if (!options.fixed && !options.resizable) {
          const float now_depth = vertical ? measured.y : measured.x;
          if (!last || std::abs(*last - now_depth) > 0.5f) {
            // The new size shows in the next frame; draw it at once.
            request_repaint(RepaintDelay::Now);
          }
          panel_depths_[std::string(id)] = std::max(0.0f, now_depth);
        }
        Vec2 edge_from;
        Vec2 edge_to;
        switch (side) {
          case PanelSide::Top:
            edge_from = {rect.left, rect.bottom - 0.5f};
            edge_to = {rect.right, rect.bottom - 0.5f};
            break;
          case PanelSide::Bottom:
            edge_from = {rect.left, rect.top + 0.5f};
            edge_to = {rect.right, rect.top + 0.5f};
            break;
          case PanelSide::Left:
            edge_from = {rect.right - 0.5f, rect.top};
            edge_to = {rect.right - 0.5f, rect.bottom};
            break;
          case PanelSide::Right:
            edge_from = {rect.left + 0.5f, rect.top};
            edge_to = {rect.left + 0.5f, rect.bottom};
            break;
        }
        ImGui::PushClipRect(ImVec2(rect.left, rect.top), ImVec2(rect.right, rect.bottom), false);
        if (options.separator) ui.line(edge_from, edge_to, {1.0f, visuals.noninteractive.bg_stroke.colour});
        if (options.resizable && !vertical) {
          const ImRect grab(edge_from.x - kResizeGrab, rect.top, edge_from.x + kResizeGrab, rect.bottom);
          const ImGuiID grab_id = w->GetID("##panel-resize");
          ImGui::ItemAdd(grab, grab_id);
          bool hovered = false;
          bool held = false;
          ImGui::ButtonBehavior(grab, grab_id, &hovered, &held, ImGuiButtonFlags_None);
          if (hovered || held) ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeEW);
          float width = depth;
          if (held) width = dragged_panel_width(side, depth, ImGui::GetIO().MouseDelta.x, options.min, options.max);
          panel_depths_[std::string(id)] = width;
        }
        ImGui::PopClipRect();
      },
      options.margin);
  return rect;
}

Rect Gui::top_panel(std::string_view id, const PanelOptions& options, const std::function<void(Ui&)>& content) {
  return panel(id, PanelSide::Top, options, content);
}

Rect Gui::bottom_panel(std::string_view id, const PanelOptions& options, const std::function<void(Ui&)>& content) {
  return panel(id, PanelSide::Bottom, options, content);
}

Rect Gui::side_panel(std::string_view id, PanelSide side, const PanelOptions& options,
                     const std::function<void(Ui&)>& content) {
  return panel(id, side, options, content);
}

Rect Gui::central_panel(std::string_view id, const std::function<void(Ui&)>& content, std::optional<Vec2> margin,
                        std::optional<Colour> fill) {
  const Rect rect = panels_.remaining();
  region_ = 2;
  window(id, rect, Order::Background, fill.value_or(style().visuals.panel_fill), true, content, margin);
  return rect;
}

void Gui::area(std::string_view id, const Rect& rect, Order order, const std::function<void(Ui&)>& content,
               std::optional<Colour> fill, std::optional<Shadow> shadow, bool scroll) {
  const Colour colour = fill.value_or(style().visuals.window_fill);
  region_ = 4;
  if (!shadow) {
    window(id, rect, order, colour, scroll, content);
    return;
  }
  // ImGui paints a window's fill before anything else in it, and a window clips to itself: the
  // shadow goes first, outside the clip, and the fill over it.
  window(id, rect, order, kTransparentColour, scroll, [&](Ui& ui) {
    const Rect screen = screen_rect();
    ImGui::PushClipRect(to_imgui(screen.min()), to_imgui(screen.max()), false);
    ui.shadow(rect, *shadow);
    ui.fill_rect(rect, colour);
    ImGui::PopClipRect();
    content(ui);
  });
}

void Gui::layer(std::string_view id, Order order, const std::function<void(Ui&)>& content) {
  window(id, screen_rect(), order, kTransparentColour, false, content, Vec2{0.0f, 0.0f}, false);
}

ModalResponse Gui::modal(std::string_view id, const ModalStyle& style, const std::function<void(Ui&)>& content) {
  ModalResponse response;
  const Rect screen = screen_rect();
  const std::string name(id);
  ImGuiWindow* backdrop = nullptr;
  window(name + "##backdrop", screen, Order::Foreground, style.backdrop, false, [&](Ui& ui) {
    backdrop = ImGui::GetCurrentWindow();
    response.backdrop_clicked = ui.allocate("##backdrop", screen.size(), Sense::Click).clicked;
  });

  // The panel fits its content and is centred on it; ImGui sizes it from last frame's content,
  // measured here so that content laid right to left past the start edge counts too.
  ImGui::SetNextWindowPos(to_imgui(screen.centre()), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
  const ImGuiID size_key = ImGui::GetID(name.c_str());
  const auto known = popup_sizes_.find(size_key);
  std::optional<Vec2> content_size;
  if (known != popup_sizes_.end()) {
    content_size = Vec2{std::ceil(known->second.x), std::ceil(known->second.y)};
    ImGui::SetNextWindowContentSize(to_imgui(*content_size));
  }
  const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                 ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_AlwaysAutoResize;
  ImGui::PushStyleColor(ImGuiCol_WindowBg, to_imgui_style_colour(style.fill));
  ImGui::PushStyleColor(ImGuiCol_Border, to_imgui_style_colour(style.border.colour));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, style.border.width);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(style.margin, style.margin));
  ImGui::Begin(name.c_str(), nullptr, flags);
  ImGui::PopStyleVar(3);
  ImGui::PopStyleColor(2);
  ImGuiWindow* panel = ImGui::GetCurrentWindow();
  windows_.emplace_back(panel, Order::Foreground);
  region_ = 5;
  focus_frame_.traps.push_back(panel->ID);
  focus_frame_.modals.push_back(panel->ID);
  response.panel = Rect::from_min_size(from_imgui(panel->Pos), from_imgui(panel->Size));
  close_requested_ = false;
  Vec2 measured;
  {
    Ui ui(*this, panel);
    WidgetRecord dialog;
    dialog.id = name;
    dialog.role = WidgetRole::Dialog;
    dialog.modal = true;
    log_.open_container(std::move(dialog));
    content(ui);
    log_.close_container(response.panel);
    measured = ui.content_size();
  }
  // ImGui hides a new panel for its first frame and sizes it from the content a frame late: the
  // frame that shows it as it is must come without waiting for input.
  if (panel->Appearing || panel->Hidden || !content_size || std::abs(std::ceil(measured.x) - content_size->x) > 0.5f ||
      std::abs(std::ceil(measured.y) - content_size->y) > 0.5f) {
    request_repaint(RepaintDelay::Now);
  }
  popup_sizes_[size_key] = measured;
  response.close_requested = std::exchange(close_requested_, false);
  ImGui::End();
  response.top_most = ImGui::GetTopMostPopupModal() == nullptr;

  // Painted last on the backdrop, which lies beneath the panel.
  if (backdrop != nullptr) {
    for (const ShadowLayer& layer : shadow_layers(response.panel, style.shadow)) {
      backdrop->DrawList->AddRectFilled(to_imgui(layer.rect.min()), to_imgui(layer.rect.max()),
                                        to_imgui_colour(layer.colour));
    }
  }
  return response;
}

bool Gui::popup_open() const {
  return ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel);
}

bool Gui::consume_shortcut(Modifiers modifiers, Key key) {
  const ImGuiIO& io = ImGui::GetIO();
  if (io.KeyCtrl != modifiers.ctrl || io.KeyShift != modifiers.shift || io.KeyAlt != modifiers.alt) return false;
  const int index = key_index(key);
  if (index < 0 || !ImGui::IsKeyPressed(index, false)) return false;
  const std::pair<Modifiers, Key> shortcut{modifiers, key};
  if (std::find(consumed_.begin(), consumed_.end(), shortcut) != consumed_.end()) return false;
  consumed_.push_back(shortcut);
  return true;
}

bool Gui::key_pressed(Key key) const {
  // An Escape that closed a popup closes nothing else.
  if (key == Key::Escape && escape_taken_) return false;
  const int index = key_index(key);
  return index >= 0 && ImGui::IsKeyPressed(index, false);
}

bool Gui::key_taken(int key, Modifiers modifiers, bool repeat) const {
  const ImGuiIO& io = ImGui::GetIO();
  if (io.KeyCtrl != modifiers.ctrl || io.KeyShift != modifiers.shift || io.KeyAlt != modifiers.alt) return false;
  if (!pressed(key, repeat)) return false;
  // A view that answered the key this frame keeps it.
  return std::none_of(consumed_.begin(), consumed_.end(), [&](const std::pair<Modifiers, Key>& c) {
    return c.first == modifiers && key_index(c.second) == key;
  });
}

void Gui::request_focus(std::uint64_t uid) {
  move_focus(uid, true);
  arriving_ = uid;
}

void Gui::request_text(std::uint64_t uid, std::string text) {
  pending_text_uid_ = uid;
  pending_text_ = std::move(text);
  request_repaint(RepaintDelay::Now);
}

std::optional<std::string> Gui::take_requested_text(std::uint64_t uid) {
  if (pending_text_uid_ == 0 || pending_text_uid_ != uid) return std::nullopt;
  pending_text_uid_ = 0;
  return std::exchange(pending_text_, {});
}

std::optional<float> Gui::measured_scroll_height(unsigned area) const {
  const auto known = scroll_heights_.find(area);
  if (known == scroll_heights_.end()) return std::nullopt;
  return known->second;
}

std::optional<Vec2> Gui::measured_popup_size(unsigned popup) const {
  const auto known = popup_sizes_.find(popup);
  if (known == popup_sizes_.end()) return std::nullopt;
  return known->second;
}

void Gui::request_activation(std::uint64_t uid) {
  pending_activation_ = uid;
  request_repaint(RepaintDelay::Now);
}

void Gui::move_focus(std::uint64_t uid, bool by_keys) {
  if (uid == 0) return;
  if (by_keys) {
    focus_visible_ = true;
    arrived_ = uid;
    // A text field that held the keyboard lets it go.
    ImGuiContext& g = *ImGui::GetCurrentContext();
    if (g.ActiveId != 0 && g.ActiveId != uid) ImGui::ClearActiveID();
  }
  if (uid != focus_uid_) request_repaint(RepaintDelay::Now);
  focus_uid_ = uid;
}

bool Gui::keys_lead_focus() const {
  if (focus_visible_) return true;
  for (const ImGuiKey key :
       {ImGuiKey_Tab, ImGuiKey_LeftArrow, ImGuiKey_RightArrow, ImGuiKey_UpArrow, ImGuiKey_DownArrow}) {
    if (pressed(ImGui::GetKeyIndex(key), true)) return true;
  }
  return false;
}

void Gui::begin_focus_frame() {
  last_focus_frame_ = std::exchange(focus_frame_, FocusFrame{});
  rows_against_reading_ = 0;
  clicked_focus_ = false;
  escape_taken_ = false;
  pending_menu_ = std::exchange(pending_menu_next_, 0);
  arriving_ = std::exchange(arrived_, 0);
  region_ = 0;
  ImGuiContext& g = *ImGui::GetCurrentContext();
  const ImGuiIO& io = g.IO;
  for (int i = 0; i < IM_ARRAYSIZE(io.MouseDown); ++i) {
    if (io.MouseClicked[i]) {
      focus_visible_ = false;
      alt_alone_.cancel();
    }
  }
  // Beneath an open modal panel nothing is activated, by keys or by a request.
  activation_uid_ = std::exchange(pending_activation_, 0);
  if (activation_uid_ != 0 && !activation_allowed(last_focus_frame_, activation_uid_)) activation_uid_ = 0;
  const std::vector<Focusable>& last = last_focus_frame_.focusables;
  if (activation_uid_ != 0) {
    // Focus goes with the activation only to a control that is there to hold it.
    if (find_focusable(last, activation_uid_) != nullptr) focus_uid_ = activation_uid_;
  } else if (const Focusable* focused = find_focusable(last, focus_uid_);
             focused != nullptr && !focused->text_field && !io.KeyCtrl && !io.KeyAlt && !io.KeyShift &&
             (pressed(ImGui::GetKeyIndex(ImGuiKey_Enter)) || pressed(ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter)) ||
              pressed(ImGui::GetKeyIndex(ImGuiKey_Space)))) {
    // Return and Space are a click on the focused widget; a text field keeps them.
    if (activation_allowed(last_focus_frame_, focus_uid_)) activation_uid_ = focus_uid_;
    focus_visible_ = true;
    consumed_.emplace_back(Modifiers{}, Key::Enter);
  }
  if (pressed(ImGui::GetKeyIndex(ImGuiKey_Escape)) && g.OpenPopupStack.Size > 0) {
    // The innermost popup closes first, and that is all this Escape does.
    ImGui::ClosePopupToLevel(g.OpenPopupStack.Size - 1, true);
    consumed_.emplace_back(Modifiers{}, Key::Escape);
    escape_taken_ = true;
    request_repaint(RepaintDelay::Now);
  }
}

void Gui::end_focus_frame() {
  if (const std::optional<FocusMark> mark = std::exchange(focus_mark_, std::nullopt)) {
    auto* list = static_cast<ImDrawList*>(mark->draw_list);
    constexpr float kWidth = 2.0f;
    const Rect inside = mark->ring.expand(-kWidth / 2);
    list->PushClipRect(to_imgui(mark->clip.min()), to_imgui(mark->clip.max()), false);
    list->PushTextureID(ImGui::GetIO().Fonts->TexID);
    list->AddRect(to_imgui(inside.min()), to_imgui(inside.max()), to_imgui_colour(mark->colour), 4.0f, 0, kWidth);
    list->PopTextureID();
    list->PopClipRect();
  }
  // Traps that closed give focus back to what opened them, unless a click put it elsewhere.
  for (const std::uint64_t opener : focus_traps_.close_undrawn(focus_frame_.traps, clicked_focus_)) {
    move_focus(opener, false);
  }
  // A focused control that is no longer drawn gives focus to the one that took its place.
  if (find_focusable(focus_frame_.focusables, focus_uid_) == nullptr) {
    if (const Focusable* gone = find_focusable(last_focus_frame_.focusables, focus_uid_)) {
      if (const std::optional<std::uint64_t> next = replacement_focus(*gone, focus_frame_)) {
        move_focus(*next, focus_visible_);
      }
    }
  }
  const Focusable* focused = find_focusable(focus_frame_.focusables, focus_uid_);
  if (focused == nullptr) focused = find_focusable(last_focus_frame_.focusables, focus_uid_);
  focus_traps_.open_drawn(focus_frame_.traps, focus_uid_, focused != nullptr ? focused->trap : 0u);
  const unsigned trap = active_trap(focus_frame_.focusables, focus_frame_.traps);
  if (const std::optional<std::uint64_t> first = focus_traps_.enter(focus_frame_.focusables, trap, focus_uid_)) {
    move_focus(*first, focus_visible_);
  }

  const ImGuiIO& io = ImGui::GetIO();
  bool other_key = false;
  for (int i = 0; i < IM_ARRAYSIZE(io.KeysDown); ++i) {
    if (i != kKeyLeftAlt && i != kKeyRightAlt && io.KeysDownDuration[i] == 0.0f) other_key = true;
  }
  const bool alt_down = io.KeysDown[kKeyLeftAlt] || io.KeysDown[kKeyRightAlt];
  const bool alt_released =
      !alt_down && (io.KeysDownDurationPrev[kKeyLeftAlt] >= 0.0f || io.KeysDownDurationPrev[kKeyRightAlt] >= 0.0f);
  const bool alt_alone_up = alt_alone_.update(pressed(kKeyLeftAlt) || pressed(kKeyRightAlt), other_key, alt_released);

  FocusKeys keys;
  keys.menu_bar = key_taken(kKeyF10, {}) || alt_alone_up;
  keys.backwards = key_taken(ImGui::GetKeyIndex(ImGuiKey_Tab), {.shift = true}, true);
  keys.tab = key_taken(ImGui::GetKeyIndex(ImGuiKey_Tab), {}, true) || keys.backwards;
  keys.context_menu = key_taken(kKeyMenu, {}) || key_taken(kKeyF10, {.shift = true});
  // Of two arrows in one frame, the last of these counts.
  if (key_taken(ImGui::GetKeyIndex(ImGuiKey_LeftArrow), {}, true)) keys.arrow = FocusMove::Left;
  if (key_taken(ImGui::GetKeyIndex(ImGuiKey_RightArrow), {}, true)) keys.arrow = FocusMove::Right;
  if (key_taken(ImGui::GetKeyIndex(ImGuiKey_UpArrow), {}, true)) keys.arrow = FocusMove::Up;
  if (key_taken(ImGui::GetKeyIndex(ImGuiKey_DownArrow), {}, true)) keys.arrow = FocusMove::Down;
  const bool popup_open = ImGui::GetCurrentContext()->OpenPopupStack.Size > 0;
  apply_focus_keys(focus_key_action(focus_frame_, focus_traps_, trap, focus_uid_, popup_open, keys));
}

void Gui::apply_focus_keys(const FocusKeyAction& action) {
  ImGuiContext& g = *ImGui::GetCurrentContext();
  if (action.close_menus) {
    if (g.OpenPopupStack.Size > 0) ImGui::ClosePopupToLevel(0, false);
    focus_traps_.forget_menus(focus_frame_.menus);
  }
  if (action.close_submenu) ImGui::ClosePopupToLevel(g.OpenPopupStack.Size - 1, true);
  if (action.focus) move_focus(*action.focus, true);
  if (action.activate) request_activation(*action.activate);
  if (action.show_focus) focus_visible_ = true;
}

std::optional<Vec2> Gui::pointer() const {
  if (!ImGui::IsMousePosValid()) return std::nullopt;
  return from_imgui(ImGui::GetIO().MousePos);
}

bool Gui::primary_pressed() const { return ImGui::IsMouseClicked(ImGuiMouseButton_Left, false); }

void Gui::copy_text(std::string_view text) { ImGui::SetClipboardText(std::string(text).c_str()); }

bool Gui::primary_dragging() const { return ImGui::IsMouseDragging(ImGuiMouseButton_Left); }

bool Gui::primary_double_clicked() const { return ImGui::GetIO().MouseDoubleClicked[ImGuiMouseButton_Left]; }

bool Gui::text_input_focused() const { return ImGui::GetIO().WantTextInput; }

bool Gui::primary_clicked() const {
  const ImGuiIO& io = ImGui::GetIO();
  return io.MouseReleased[ImGuiMouseButton_Left] &&
         io.MouseDragMaxDistanceSqr[ImGuiMouseButton_Left] < io.MouseDragThreshold * io.MouseDragThreshold;
}

}  // namespace tolvane::ui
