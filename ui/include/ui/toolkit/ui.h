#pragma once
// A handle on the window area being drawn: where the next widget goes, what it may paint and what
// the pointer did to it. Widgets allocate exactly their size, paint with palette colours (the
// current opacity applied), and record themselves in the widget log.
//
// Layouts: by default widgets flow top to bottom; row() and column() open sub-layouts that can run
// right to left or sit flush with the end edge. Scopes (enable, id, row, column) run their closure
// at once and return what it returns.

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "bidi/bidi_layout.h"
#include "bidi/text_engine_seam.h"
#include "ui/toolkit/geometry.h"
#include "ui/toolkit/row_layout.h"
#include "ui/toolkit/style.h"
#include "ui/toolkit/widget_log.h"

namespace tolvane::ui {

class Gui;
class OpacityPainter;
class TextEngine;
class TextHandle;
struct CachedImage;

enum class Sense : std::uint8_t { Hover, Click };

// What the pointer and keyboard did to a widget this frame.
struct Response {
  Rect rect;
  bool hovered = false;
  bool held = false;     // the primary button is down on it
  bool clicked = false;  // a primary click (or an activation) this frame
  bool focused = false;  // it holds keyboard focus
  bool enabled = true;
  bool double_clicked = false;  // a primary double click this frame
  bool drag_started = false;    // held, and the pointer passed the drag threshold this frame
  bool changed = false;         // a text field's text changed this frame
  // The widget's identity across frames (WidgetRecord::uid); 0 for a widget that takes no click.
  std::uint64_t uid = 0;
};

// How a text field looks; what is left at its default takes the style's.
struct TextFieldOptions {
  float width = 0.0f;       // 0: the available width
  float height = 0.0f;      // 0: the style's frame height
  float margin_x = -1.0f;   // the text's inset at both sides; below 0: the style's button padding
  std::string_view hint;    // shown while the field is empty and does not hold the keyboard
  std::string_view label;   // what assistive technology is told; the hint when empty
  bool rtl = false;         // the hint runs right to left
  bool take_focus = false;  // the field takes the keyboard this frame
};

// How a scroll area is sized.
struct ScrollOptions {
  // As high as its content but at most this; without it the area fills the height left below the
  // cursor.
  std::optional<float> max_height;
  bool horizontal = false;  // scrolls sideways too
  float bar_width = 0.0f;   // above 0: a narrower scroll bar

  // As high as the content, at most `max_height`.
  static ScrollOptions fitting(float max_height, float bar_width = 0.0f) {
    ScrollOptions options;
    options.max_height = max_height;
    options.bar_width = bar_width;
    return options;
  }
  // Over the height left below the cursor.
  static ScrollOptions filling(bool horizontal) {
    ScrollOptions options;
    options.horizontal = horizontal;
    return options;
  }
};

// The pointer shapes a widget may ask for while it is hovered.
enum class Cursor : std::uint8_t { Default, PointingHand, ResizeNS, ResizeEW, ResizeNWSE, ResizeNESW };

class Ui {
 public:
  // A Ui on one of the toolkit's window areas, `window` being its Dear ImGui window: Gui opens one
  // for each area, panel and modal panel it runs, and reads back what the content covered.
  Ui(Gui& gui, void* window);
  ~Ui();
  Ui(const Ui&) = delete;
  Ui& operator=(const Ui&) = delete;

  // What this area's content covers: its widgets, those laid right to left past the area's start
  // edge included.
  Vec2 content_size() const;

  Gui& gui() { return gui_; }
  const Style& style() const;
  const Visuals& visuals() const { return style().visuals; }
  bool dark() const;
  TextEngine& text_engine();

  // Width left for the next widget in the current layout.
  float available_width() const;
  // Where the next widget would start (its top-left in the flow or column, the row's start edge).
  Vec2 cursor() const;
  // The window area's clip rectangle.
  Rect clip_rect() const;
  bool is_visible(const Rect& rect) const { return rect.intersects(clip_rect()); }
  // False inside a disabled scope.
  bool enabled() const;
  // Inside a popup menu, where the toolkit's menu style holds: an item in a column spans the
  // menu's width and buttons draw no frame until the pointer is on them.
  bool in_menu() const { return menu_; }

  // Takes exactly `size` at the next place of the current layout. `id` is unique within the
  // current id scope; widgets pass their text, so repeated widgets with the same text (a button on
  // every card) each need an id_scope of their own, or they answer together, and a widget whose
  // text is translated or changes is drawn in a keyed() scope.
  Response allocate(std::string_view id, Vec2 size, Sense sense);
  // A widget over a rectangle the caller placed itself (over a picture); the layout does not move.
  Response interact(std::string_view id, const Rect& rect, Sense sense);
  // A click area over a rectangle the caller placed (a card, a table cell, a title bar's drag area,
  // a scrim) that takes no room; widgets added over it later take the pointer from it.
  Response backdrop(std::string_view id, const Rect& rect);
  // The pointer lies over `rect` within the clip rectangle, whatever widget holds it.
  bool pointer_over(const Rect& rect) const;
  // Empty room of `size` (no widget).
  void add_space(Vec2 size);
  // The largest rectangle the area lets its content fill.
  Rect max_rect() const;
  // The current row runs right to left, or the current column is flush with its end edge.
  bool prefers_rtl() const;

  template <typename F>
  auto enable_scope(bool enabled, F&& content) -> decltype(content(*this)) {
    begin_disabled(!enabled);
    struct End {
      Ui& ui;
      ~End() { ui.end_disabled(); }
    } end{*this};
    return content(*this);
  }
  // What `content` adds belongs to one container for assistive technology: a region of the window,
  // a card or row, a dialog. Its rectangle is `rect`, or else what it holds.
  template <typename F>
  auto accessible_container(WidgetRole role, std::string_view id, std::string_view name, F&& content,
                            std::optional<Rect> rect = std::nullopt) -> decltype(content(*this)) {
    WidgetRecord container;
    container.id = std::string(id);
    container.label = std::string(name);
    container.role = role;
    container.enabled = enabled();
    open_container(std::move(container));
    struct End {
      Ui& ui;
      std::optional<Rect> rect;
      ~End() { ui.close_container(rect); }
    } end{*this, rect};
    return content(*this);
  }
  // The first widget `content` adds that takes clicks is known by `key`, not by the id it passes
  // (its text): a control whose text is translated or follows the app's state keeps its identity
  // (its focus, what a key or assistive technology activates) when that text changes, and one
  // that comes to mean something else gets a new one. Unique within the current id scope.
  template <typename F>
  auto keyed(std::string_view key, F&& content) -> decltype(content(*this)) {
    std::optional<std::string> outer = begin_key(key);
    struct End {
      Ui& ui;
      std::optional<std::string> outer;
      ~End() { ui.key_ = std::move(outer); }
    } end{*this, std::move(outer)};
    return content(*this);
  }
  template <typename F>
  auto id_scope(std::string_view id, F&& content) -> decltype(content(*this)) {
    push_id(id);
    struct End {
      Ui& ui;
      ~End() { ui.pop_id(); }
    } end{*this};
    return content(*this);
  }
  // A row over the available width; items are centred on the interaction height (or on `height`),
  // the style's item spacing apart (or `spacing`) and, right to left, start at the right edge.
  // Returns where its items lie.
  Rect row(bool rtl, const std::function<void(Ui&)>& content, float height = 0.0f,
           std::optional<float> spacing = std::nullopt);
  // A column over the available width (or `width`), items flush with the right edge when
  // `align_end`, the style's item spacing apart (or `spacing`).
  Rect column(bool align_end, const std::function<void(Ui&)>& content, float width = 0.0f,
              std::optional<float> spacing = std::nullopt);
  // A column inset by `margin` on every side over the available width, framed by `stroke`.
  Rect group(float margin, const Stroke& stroke, float corner_radius, bool align_end,
             const std::function<void(Ui&)>& content);

  // Input widgets. `label` is what assistive technology is told; the widget log records each.
  // A square box of the interaction height; a click flips `value`.
  Response checkbox(std::string_view id, bool& value, std::string_view label);
  // A single-line text field bound to `text`, recorded in the widget log ("text-field", or
  // "focused" while it holds the keyboard). The response is changed when the text changed this
  // frame and focused while the field holds the keyboard.
  Response text_field(std::string_view id, std::string& text, const TextFieldOptions& options = {});
  // A drop-down box `width` wide showing `preview`; while its list is open `items` draws into it,
  // and a choice calls close_menu().
  Response combo(std::string_view id, std::string_view preview, bool rtl, float width,
                 const std::function<void(Ui&)>& items);

  // A column inset by `margin` (x at the sides, y above and below), over the available width,
  // with `fill` painted behind its content. Returns the whole framed rectangle.
  Rect frame(Vec2 margin, Colour fill, const std::function<void(Ui&)>& content,
             std::optional<float> spacing = std::nullopt);

  // A scroll area over the available width, sized by `options`; its content runs in a Ui of its
  // own. Returns the area's rectangle.
  Rect scroll_area(std::string_view id, const ScrollOptions& options, const std::function<void(Ui&)>& content);
  // Inside a scroll area's content: scrolls it so that the point `y` (screen points) comes to the
  // area's top, or as near as its content allows. True once it is there (a scroll asked for takes
  // effect in the next frame), so that a caller can ask again until it is.
  bool scroll_to_top(float y);
  // The toolkit's horizontal separator: a hairline across the available width.
  void separator();
  // A popup menu opened by `opener`: by its click, or for a submenu (`submenu`) while it is
  // hovered. It opens below the opener (beside it for a submenu), flush with its start edge or,
  // right to left, its end edge, and runs `content` in every frame while open. True while open.
  bool popup_menu(std::string_view id, const Response& opener, bool submenu, bool rtl,
                  const std::function<void(Ui&)>& content);
  // Closes the menu being drawn, with the menus it was opened from.
  void close_menu();
  // A row or a column laid over `rect` without taking room in the current layout: table cells and
  // grid cards place their content this way. A row's items are centred on the rectangle's height.
  Rect row_at(const Rect& rect, bool rtl, const std::function<void(Ui&)>& content);
  Rect column_at(const Rect& rect, bool align_end, const std::function<void(Ui&)>& content);
  // Painting and pointer tests inside `content` are clipped to `rect` (within the current clip).
  template <typename F>
  auto clip_scope(const Rect& rect, F&& content) -> decltype(content(*this)) {
    push_clip(rect);
    struct End {
      Ui& ui;
      ~End() { ui.pop_clip(); }
    } end{*this};
    return content(*this);
  }

  // Painting, in the order called, clipped to the area.
  void fill_rect(const Rect& rect, Colour colour, float corner_radius = 0.0f);
  // The stroke lies inside the rectangle.
  void stroke_rect(const Rect& rect, const Stroke& stroke, float corner_radius = 0.0f);
  void line(Vec2 from, Vec2 to, const Stroke& stroke);
  void fill_triangle(Vec2 a, Vec2 b, Vec2 c, Colour colour);
  void polyline(const std::vector<Vec2>& points, bool closed, const Stroke& stroke);
  // Fills a convex polygon.
  void fill_convex(const std::vector<Vec2>& points, Colour colour);
  void paint_text(Vec2 top_left, const bidi::TextBlock& block, Colour colour);
  // Paints the handle's layout in `rect` as bidi::paint_bidi_lines paints it, from the glyph quads
  // the handle keeps, at the current opacity.
  void paint_text(const TextHandle& handle, const Rect& rect, bidi::BidiAlign align, Colour colour);
  // Paints text blocks of the text engine at the current opacity (for bidi::paint_bidi_lines).
  bidi::TextPainter& text_painter();
  // The handle of the next label this area draws in this frame (TextHandles): the label that drew
  // at this turn last frame left its layout and glyph quads in it. Valid until the frame ends.
  TextHandle& text_handle();
  // The next handle, holding `text` as TextHandle::update lays it out (unwrapped by default).
  const TextHandle& text_handle(std::string_view text, bool rtl, const bidi::FontId& font,
                                float wrap_width = std::numeric_limits<float>::infinity());
  // A turning arc; keeps the frame repainting.
  void spinner(const Rect& rect, Colour colour);
  void image(const CachedImage& image, const Rect& rect, Colour tint = kWhite);
  void shadow(const Rect& rect, const Shadow& shadow);

  // While `response` is hovered: the pointing hand.
  void pointing_hand(const Response& response);
  // This frame's pointer shape.
  void set_cursor(Cursor cursor);
  // While `response` is hovered: a tooltip with `text`, right to left when `rtl`.
  void hover_text(const Response& response, std::string_view text, bool rtl = false);
  // Adds the widget to the frame's widget log, with the response's rectangle and state. A widget
  // that takes clicks, is enabled and is no label or picture takes keyboard focus too, in the
  // order recorded; while it holds focus after keyboard use, the focus mark is drawn around it.
  void record(const Response& response, WidgetRecord record);

  // Keyboard focus stays within this window area (a drawer, a lightbox) while it is drawn, and
  // goes back to where it was when it is gone. Modal panels and popups do this by themselves.
  void trap_focus();
  // Keyboard focus lies in this window area (or nothing holds it).
  bool focus_within() const;
  // The arrow keys move focus between the focusable widgets recorded inside `content` (chips, the
  // segments of a control, the cards of a grid), by where they lie on screen.
  template <typename F>
  auto focus_group(std::string_view id, F&& content) -> decltype(content(*this)) {
    const unsigned outer = begin_focus_group(id);
    struct End {
      Ui& ui;
      unsigned outer;
      ~End() { ui.focus_group_ = outer; }
    } end{*this, outer};
    return content(*this);
  }
  // `opener` opens the context menu of the focusable widget it lies within (a card's "..."
  // button) and of the accessible container it is drawn in (the card, the list row): the
  // context-menu key and Shift+F10 on any of them activate it.
  void context_menu_opener(const Response& opener);

 private:
  // Draws its content in a Ui of the tooltip's own (toolkit/hover_popup.h).
  friend void hover_popup(Ui& ui, const Response& response, bool align_end, const std::function<void(Ui&)>& content);
  unsigned begin_focus_group(std::string_view id);
  // Makes `key` the next widget's; returns the key it replaces.
  std::optional<std::string> begin_key(std::string_view key);
  void paint_focus_mark(const Rect& rect);
  void begin_disabled(bool disabled);
  void end_disabled();
  void push_id(std::string_view id);
  void pop_id();
  void open_container(WidgetRecord record);
  void close_container(std::optional<Rect> rect);
  void push_clip(const Rect& rect);
  void pop_clip();
  // interact and backdrop: with `overlap`, widgets added later over the rectangle take the pointer.
  Response respond(std::string_view id, const Rect& rect, Sense sense, bool overlap);
  // Runs `content` in ImGui's popup `popup_id` while it is open, placed beside `anchor` at the size
  // its content had in the last frame (at least `min_width` wide); true while open.
  // `menu` gives the content the menu style.
  bool popup(unsigned popup_id, const Rect& anchor, bool submenu, bool rtl, float min_width, bool menu,
             const std::function<void(Ui&)>& content);
  struct Flow {};
  using Layout = std::variant<Flow, RowLayout, ColumnLayout>;
  // The rectangle the next item of `size` gets, committed when `commit`.
  Rect next_rect(Vec2 size, bool commit);
  void note_extent(const Rect& rect);

  Gui& gui_;
  void* window_;
  std::vector<Layout> layouts_;
  std::optional<Rect> extent_;  // the union of the rectangles placed
  bool menu_ = false;
  std::string menu_name_;           // the name of the menu being opened, for its container record
  std::optional<std::string> key_;  // keyed(): the id the next widget that takes clicks is known by
  unsigned focus_group_ = 0;
  std::vector<unsigned> scopes_;           // the accessible containers open, innermost last (Focusable::scope)
  std::uint32_t against_reading_row_ = 0;  // the outermost open row laid out against reading order
  void enter_row(bool rtl, const std::function<void(Ui&)>& content);
  std::unique_ptr<OpacityPainter> painter_;
};

}  // namespace tolvane::ui
