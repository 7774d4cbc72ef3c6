#pragma once
// The toolkit layer over Dear ImGui for one window: the only code that knows ImGui. It holds the
// window's styles and theme preference, its typed memory, animations, repaint deadline, widget log,
// picture cache, link opener and window commands, lays the window out in panels and forces their
// stacking order. Views draw through it and through Ui (ui.h), never through ImGui itself.
//
// A frame: ImGui::NewFrame(), Gui::begin_frame, the panels and areas, Gui::end_frame,
// ImGui::Render(). A Gui uses the ImGui context that is current when it is made.
//
// The window code that owns it also: hands it the display scale before each frame, sets the glyph
// texture (and again when the texture is made anew), gives the picture cache a renderer_texture_uploader(), sets
// reduced motion on the animations from the system setting, waits for input at most repaint().wait_seconds(now, idle)
// between frames, and runs a GlfwViewport over viewport() after each frame.

#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/toolkit/animation.h"
#include "ui/toolkit/focus_model.h"
#include "ui/toolkit/geometry.h"
#include "ui/toolkit/image_cache.h"
#include "ui/toolkit/memory.h"
#include "ui/toolkit/panel_layout.h"
#include "ui/toolkit/repaint_scheduler.h"
#include "ui/toolkit/style.h"
#include "ui/toolkit/text_handles.h"
#include "ui/toolkit/url_opener.h"
#include "ui/toolkit/viewport.h"
#include "ui/toolkit/widget_log.h"

namespace tolvane::ui {

class TextEngine;
class Ui;

// Stacking of the window's areas, bottom to top; ImGui's own popups lie above Foreground.
enum class Order : std::uint8_t { Background, Middle, Foreground, Tooltip };

// The keys the program's shortcuts use.
enum class Key : std::uint8_t { Escape, Enter, Tab, Left, Right, Up, Down, F, R };

struct Modifiers {
  bool ctrl = false;
  bool shift = false;
  bool alt = false;
  friend bool operator==(const Modifiers&, const Modifiers&) = default;
};

// The look of a modal panel and of the backdrop beneath it.
struct ModalStyle {
  Colour backdrop = kTransparentColour;  // fills the whole window under the panel
  Colour fill = kTransparentColour;
  Stroke border;
  float margin = 0.0f;  // inside the border, on all four sides
  Shadow shadow;
};

// What happened around a modal panel this frame.
struct ModalResponse {
  Rect panel;                     // as placed this frame (its size is last frame's content)
  bool backdrop_clicked = false;  // a primary click outside the panel
  bool close_requested = false;   // the content called Gui::request_close
  bool top_most = true;           // no modal popup of the toolkit lies above it
};

struct PanelOptions {
  float initial = 0.0f;  // depth before the content was first measured
  float min = 0.0f;
  float max = std::numeric_limits<float>::infinity();
  std::optional<float> fixed = std::nullopt;  // this depth whatever the content
  bool resizable = false;                     // side panels: the inner edge can be dragged
  bool separator = true;                      // a 1 pt hairline along the inner edge
  std::optional<Colour> fill = std::nullopt;  // the panel fill of the style when none
  // Inner margins: left and right, top and bottom; the style's window margin when none.
  std::optional<Vec2> margin = std::nullopt;
};

class Gui {
 public:
  explicit Gui(TextEngine& engine, UrlOpener urls = UrlOpener{});
  ~Gui();
  Gui(const Gui&) = delete;
  Gui& operator=(const Gui&) = delete;

  // The texture the text engine's glyph atlas is uploaded to (GlyphTexture::id()).
  void set_glyph_texture(void* texture) { glyph_texture_ = texture; }
  void* glyph_texture() const { return glyph_texture_; }

  // The framebuffer pixels per point the window draws at, from the next begin_frame on. The
  // toolkit keeps it itself: ImGui's own copy is for its renderer.
  void set_display_scale(float pixels_per_point) { display_pixels_per_point_ = pixels_per_point; }
  // The frame's pixels per point (at least 1): what text, pictures and lines are drawn at.
  float pixels_per_point() const { return pixels_per_point_; }

  // After ImGui::NewFrame: `now` in seconds on the window's clock.
  void begin_frame(double now);
  // Before ImGui::Render: hands on the frame's links, forces the stacking order.
  void end_frame();

  // Panels take strips off the window in call order; the central panel takes what is left. Each
  // returns its rectangle. Top and bottom panels are as high as their content was last frame, side
  // panels as wide (unless fixed or resized by hand).
  Rect top_panel(std::string_view id, const PanelOptions& options, const std::function<void(Ui&)>& content);
  Rect bottom_panel(std::string_view id, const PanelOptions& options, const std::function<void(Ui&)>& content);
  Rect side_panel(std::string_view id, PanelSide side, const PanelOptions& options,
                  const std::function<void(Ui&)>& content);
  Rect central_panel(std::string_view id, const std::function<void(Ui&)>& content,
                     std::optional<Vec2> margin = std::nullopt, std::optional<Colour> fill = std::nullopt);
  // An undecorated window at a fixed rectangle and stacking order: dialogs, drawers, toasts. Its
  // fill is the style's window fill unless given; a shadow, when given, is painted around it.
  // With `scroll`, content taller than the area scrolls under the wheel and a scroll bar.
  void area(std::string_view id, const Rect& rect, Order order, const std::function<void(Ui&)>& content,
            std::optional<Colour> fill = std::nullopt, std::optional<Shadow> shadow = std::nullopt,
            bool scroll = false);

  // A painting layer over the whole window at `order` that takes no input: what lies beneath
  // stays clickable.
  void layer(std::string_view id, Order order, const std::function<void(Ui&)>& content);

  // A panel centred in the window, as large as its content, above every area, over a backdrop that
  // takes all pointer input meant for what lies beneath.
  ModalResponse modal(std::string_view id, const ModalStyle& style, const std::function<void(Ui&)>& content);
  // Asks the modal panel being drawn to close; ModalResponse::close_requested reports it.
  void request_close() { close_requested_ = true; }
  // A popup (a menu, a combo box list) is open.
  bool popup_open() const;

  Rect screen_rect() const;

  // Themes: both styles are kept; the preference and the system's theme pick one every frame.
  Style& style_for(bool dark) { return dark ? dark_style_ : light_style_; }
  void set_theme_preference(ThemePreference preference) { preference_ = preference; }
  ThemePreference theme_preference() const { return preference_; }
  // The desktop's theme as the platform last reported it; none when unknown.
  void set_system_theme(std::optional<bool> dark) { system_dark_ = dark; }
  std::optional<bool> system_theme() const { return system_dark_; }
  // The theme used while following an unknown system theme.
  void set_fallback_dark(bool dark) { fallback_dark_ = dark; }
  bool dark() const;
  const Style& style() const { return dark() ? dark_style_ : light_style_; }

  TypedMemory& memory() { return memory_; }
  Animations& animations() { return animations_; }
  RepaintScheduler& repaint() { return repaint_; }
  const WidgetLog& widget_log() const { return log_; }
  WidgetLog& widget_log() { return log_; }
  ImageCache& images() { return images_; }
  ViewportCommands& viewport() { return viewport_; }
  TextEngine& text_engine() { return engine_; }
  // The handles the window areas' labels keep from frame to frame (Ui::text_handle).
  TextHandles& text_handles() { return text_handles_; }

  double now() const { return now_; }
  void request_repaint(RepaintDelay delay) { repaint_.request(now_, delay); }

  // Opens a web address in the browser once the frame ends; anything else is refused and logged.
  void open_url(std::string_view url) { pending_urls_.emplace_back(url); }

  // Puts `text` on the system clipboard.
  void copy_text(std::string_view text);

  // True once per frame when the key was pressed with exactly these modifiers; later calls for the
  // same shortcut in the frame see it consumed.
  bool consume_shortcut(Modifiers modifiers, Key key);
  // The key went down this frame, whatever the modifiers; nothing is consumed.
  bool key_pressed(Key key) const;
  // The pointer's latest position; none while it is outside the window.
  std::optional<Vec2> pointer() const;
  // The primary button went down this frame.
  bool primary_pressed() const;
  // A text field holds the keyboard.
  bool text_input_focused() const;
  // The primary button was released this frame, completing a click (not the end of a drag).
  bool primary_clicked() const;
  // The primary button is held and the pointer has moved past the drag threshold.
  bool primary_dragging() const;
  bool primary_double_clicked() const;

  // Keyboard focus: Tab and Shift+Tab move it in reading order, within the innermost dialog,
  // drawer or popup; Return and Space activate the focused widget as a click would; F10 or Alt
  // alone focus the menu bar; Escape closes the innermost popup first.
  // The widget holding focus (WidgetRecord::uid); 0 none.
  std::uint64_t focused_uid() const { return focus_uid_; }
  // In the next frame the widget holds focus, as if the keyboard had moved it there.
  void request_focus(std::uint64_t uid);
  // In the next frame the widget is focused and clicked, as by Return on it.
  void request_activation(std::uint64_t uid);
  // In the next frame the text field holds `text` in place of its own, as if it had been typed
  // there: the field reports the change.
  void request_text(std::uint64_t uid, std::string text);
  // In the next frame the area drawn as `area` (WidgetRecord::area), and those around it, scroll
  // until `rect` (as that record lay last frame) is in view, as for an assistive technology.
  void request_scroll_into_view(unsigned area, const Rect& rect);
  // An assistive technology reads the window: views draw what lies just beyond the visible part
  // of a long list too, so that it reaches the next item and can ask to bring it into view.
  void set_assistive_reader(bool reading) { assistive_reader_ = reading; }
  // Views draw past the visible part of a long list: keys lead focus, or an assistive technology
  // reads the window.
  bool reaches_past_view() const { return assistive_reader_ || keys_lead_focus(); }
  // The focus mark shows: keys moved or used focus since the last pointer press.
  bool focus_visible() const { return focus_visible_; }
  // Keys lead focus in this frame: the focus mark shows, or Tab or an arrow key was pressed, which
  // move focus at the frame's end.
  bool keys_lead_focus() const;
  // The interface reads right to left: Tab takes the controls of a row from its right end.
  void set_reading_rtl(bool rtl) { reading_rtl_ = rtl; }
  bool reading_rtl() const { return reading_rtl_; }

  // What Ui keeps here while it draws an area, for the frame's end and the frames after; the
  // toolkit's own, not for views.
  // This frame's focus records (focus_model.h), acted on as the frame ends, and last frame's.
  FocusFrame& focus_frame() { return focus_frame_; }
  const FocusFrame& last_focus_frame() const { return last_focus_frame_; }
  // The rank of the window region being drawn (Focusable::region).
  int focus_region() const { return region_; }
  // A click or the view gave the widget focus, without the mark; a click keeps a closing popup
  // from handing focus back to its opener.
  void take_focus(std::uint64_t uid, bool clicked) {
    focus_uid_ = uid;
    clicked_focus_ = clicked_focus_ || clicked;
  }
  // Keys activate the widget in this frame, as a click would.
  bool activated_by_keys(std::uint64_t uid) const { return activation_uid_ == uid; }
  // Focus came to the widget by keys last frame: it comes into view.
  bool focus_arriving(std::uint64_t uid) const { return arriving_ == uid; }
  // The text that request_text handed in for the field, once; none for any other field.
  std::optional<std::string> take_requested_text(std::uint64_t uid);
  // The focus ring painted as the frame ends, on `draw_list` within `clip`.
  void mark_focus(void* draw_list, const Rect& clip, const Rect& ring, Colour colour) {
    focus_mark_ = FocusMark{draw_list, clip, ring, colour};
  }
  // Numbers the next row laid out against the reading order, from 1 in each frame (Focusable::line).
  std::uint32_t number_row_against_reading() { return ++rows_against_reading_; }
  // The content height of a scroll area and the content size of a popup, by their ImGui ids, as
  // last measured: the next frame sizes them from it.
  std::optional<float> measured_scroll_height(unsigned area) const;
  void measure_scroll_height(unsigned area, float height) { scroll_heights_[area] = height; }
  std::optional<Vec2> measured_popup_size(unsigned popup) const;
  void measure_popup_size(unsigned popup, Vec2 size) { popup_sizes_[popup] = size; }
  // A menu bar's title pressed while another menu of its window is open opens its own menu in the
  // next frame, once the press has closed the other: the window whose title opened the open menu,
  // and the menu to open in this frame.
  unsigned menu_window() const { return menu_window_; }
  void set_menu_window(unsigned window) { menu_window_ = window; }
  bool menu_switched_to(unsigned popup) const { return pending_menu_ == popup; }
  void switch_menu_next_frame(unsigned popup) { pending_menu_next_ = popup; }

 private:
  Rect panel(std::string_view id, PanelSide side, const PanelOptions& options, const std::function<void(Ui&)>& content);
  // Runs `content` in an undecorated ImGui window.
  void window(std::string_view id, const Rect& rect, Order order, Colour fill, bool scroll,
              const std::function<void(Ui&)>& content, std::optional<Vec2> margin = std::nullopt, bool inputs = true);

  TextEngine& engine_;
  TextHandles text_handles_;
  UrlOpener urls_;
  void* glyph_texture_ = nullptr;
  float display_pixels_per_point_ = 1.0f;  // as the window last handed it
  float pixels_per_point_ = 1.0f;          // the frame's
  Style dark_style_;
  Style light_style_;
  ThemePreference preference_ = ThemePreference::System;
  std::optional<bool> system_dark_;
  bool fallback_dark_ = true;
  TypedMemory memory_;
  Animations animations_;
  RepaintScheduler repaint_;
  WidgetLog log_;
  ImageCache images_;
  ViewportCommands viewport_;
  double now_ = 0.0;
  PanelLayout panels_{Rect{}};
  std::vector<std::string> pending_urls_;
  std::vector<std::pair<void*, Order>> windows_;  // ImGui windows of this frame, in call order
  std::vector<std::pair<Modifiers, Key>> consumed_;
  std::map<std::string, float, std::less<>> panel_depths_;  // measured content, or a dragged width
  std::map<unsigned, float> scroll_heights_;                // content height of each scroll area, last frame
  std::map<unsigned, Vec2> popup_sizes_;                    // content size of each popup and modal, last frame
  bool close_requested_ = false;
  // Asks for the next frame while what this one's input changed is still settling in ImGui.
  void request_settling_frame();
  bool frame_dark_ = true;                // the theme the frame began with
  std::vector<unsigned> settled_popups_;  // the popups open at the end of the last frame
  unsigned settled_nav_ = 0;              // the widget with the keyboard focus then
  int settling_frames_ = 0;               // asked for in a row

  // Keyboard focus (focus_model.h).
  struct FocusMark {
    void* draw_list = nullptr;
    Rect clip;
    Rect ring;
    Colour colour = kTransparentColour;
  };
  std::optional<FocusMark> focus_mark_;  // painted as the frame ends
  void begin_focus_frame();
  void end_focus_frame();
  void move_focus(std::uint64_t uid, bool by_keys);
  // The key went down (or repeated, with `repeat`) with exactly these modifiers, and no view took it.
  bool key_taken(int key, Modifiers modifiers, bool repeat = false) const;
  // Applies what the focus keys do (focus_key_action).
  void apply_focus_keys(const FocusKeyAction& action);
  int region_ = 0;               // rank of the window region being drawn
  FocusFrame focus_frame_;       // this frame's
  FocusFrame last_focus_frame_;  // last frame's
  FocusTraps focus_traps_;
  std::uint64_t focus_uid_ = 0;
  bool focus_visible_ = false;
  bool clicked_focus_ = false;            // a click gave focus this frame
  std::uint64_t activation_uid_ = 0;      // activated by keys in this frame
  std::uint64_t pending_activation_ = 0;  // in the next frame
  unsigned pending_menu_ = 0;             // a menu clicked while another was open, opened this frame
  unsigned pending_menu_next_ = 0;        // ... and in the next one
  std::uint64_t arriving_ = 0;            // focus came to it by keys last frame: it comes into view
  std::uint64_t arrived_ = 0;             // ... and this frame
  unsigned menu_window_ = 0;              // the window whose menu title opened the open menu
  bool reading_rtl_ = false;
  std::uint32_t rows_against_reading_ = 0;  // numbers this frame's rows laid out against it
  AltAlone alt_alone_;
  bool escape_taken_ = false;           // the toolkit closed a popup with this frame's Escape
  std::uint64_t pending_text_uid_ = 0;  // request_text's field, in the next frame
  std::string pending_text_;
  // Scrolling asked for by an assistive technology (request_scroll_into_view).
  struct ScrollRequest {
    unsigned area = 0;
    Rect rect;
  };
  std::optional<ScrollRequest> pending_scroll_;
  void apply_scroll_request();
  bool assistive_reader_ = false;
};

}  // namespace tolvane::ui
