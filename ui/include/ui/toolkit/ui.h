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
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "bidi/text_engine_seam.h"
#include "ui/toolkit/geometry.h"
#include "ui/toolkit/row_layout.h"
#include "ui/toolkit/widget_log.h"
#include "ui/widgets/theme.h"

namespace tolvane::ui {

class Gui;
class TextEngine;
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
};

class Ui {
 public:
  ~Ui();
  Ui(const Ui&) = delete;
  Ui& operator=(const Ui&) = delete;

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

  // Takes exactly `size` at the next place of the current layout. `id` is unique within the
  // current id scope; widgets pass their text, so repeated widgets with the same text (a button on
  // every card) each need an id_scope of their own, or they answer together.
  Response allocate(std::string_view id, Vec2 size, Sense sense);
  // A widget over a rectangle the caller placed itself (over a picture, say); the layout does not
  // move.
  Response interact(std::string_view id, const Rect& rect, Sense sense);
  // Empty room of `size` (no widget).
  void add_space(Vec2 size);

  template <typename F>
  auto enable_scope(bool enabled, F&& content) -> decltype(content(*this)) {
    begin_disabled(!enabled);
    struct End {
      Ui& ui;
      ~End() { ui.end_disabled(); }
    } end{*this};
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

  // Painting, in the order called, clipped to the area.
  void fill_rect(const Rect& rect, Colour colour, float corner_radius = 0.0f);
  // The stroke lies inside the rectangle.
  void stroke_rect(const Rect& rect, const Stroke& stroke, float corner_radius = 0.0f);
  void line(Vec2 from, Vec2 to, const Stroke& stroke);
  void paint_text(Vec2 top_left, const bidi::TextBlock& block, Colour colour);
  // Paints text blocks of the text engine at the current opacity (for bidi::paint_bidi_lines).
  bidi::TextPainter& text_painter();
  // A turning arc; keeps the frame repainting.
  void spinner(const Rect& rect, Colour colour);
  void image(const CachedImage& image, const Rect& rect, Colour tint = WHITE);
  void shadow(const Rect& rect, const Shadow& shadow);

  // While `response` is hovered: the pointing hand.
  void pointing_hand(const Response& response);
  // While `response` is hovered: a tooltip with `text`, right to left when `rtl`.
  void hover_text(const Response& response, std::string_view text, bool rtl = false);
  // Adds the widget to the frame's widget log, with the response's rectangle and state.
  void record(const Response& response, WidgetRecord record);

 private:
  friend class Gui;
  Ui(Gui& gui, void* window);

  void begin_disabled(bool disabled);
  void end_disabled();
  void push_id(std::string_view id);
  void pop_id();

  struct Flow {};
  using Layout = std::variant<Flow, RowLayout, ColumnLayout>;
  // The rectangle the next item of `size` gets, committed when `commit`.
  Rect next_rect(Vec2 size, bool commit);
  void note_extent(const Rect& rect);

  Gui& gui_;
  void* window_;
  std::vector<Layout> layouts_;
  std::unique_ptr<bidi::TextPainter> painter_;
};

}  // namespace tolvane::ui
