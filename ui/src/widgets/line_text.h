#pragma once
// One line of a widget's text that may hold Arabic (a translated label): laid out as a bidi
// paragraph when it does, so that its words come out in visual order, else as one block with the
// widget's letter spacing. For the painted widgets of this folder.

#include <limits>
#include <string_view>

#include "base/utf8.h"
#include "bidi/bidi.h"
#include "bidi/bidi_layout.h"
#include "ui/text/text_engine.h"
#include "ui/toolkit/ui.h"
#include "ui/widgets/text.h"

namespace tolvane::ui {

inline bool holds_arabic(std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();) {
    if (bidi::in_arabic_ranges(next_code_point(text, pos))) return true;
  }
  return false;
}

// A line laid out into the handle of the widget that draws it this frame.
struct LineText {
  const TextHandle* handle = nullptr;

  Vec2 size() const { return handle != nullptr ? Vec2{handle->width(), handle->height()} : Vec2{}; }
  void paint(Ui& ui, Vec2 top_left, Colour colour) const {
    if (handle == nullptr) return;
    ui.paint_text(*handle, Rect::from_min_size(top_left, size()), bidi::BidiAlign::Left, colour);
  }
};

// The line in the area's next text handle (Ui::text_handle), for a widget that paints it: call
// once per widget and frame. `rtl` is the paragraph direction of Arabic text (the interface
// language's).
inline LineText line_text(Ui& ui, std::string_view text, const bidi::FontId& font, float letter_spacing, bool rtl) {
  if (holds_arabic(text)) return {&ui.text_handle(text, rtl, font)};
  TextHandle& handle = ui.text_handle();
  handle.update_block(ui.text_engine(), text, font, letter_spacing);
  return {&handle};
}

// The size line_text gives the same line, measured through the engine's cache without taking a
// handle: for a text measured and never painted, or measured many times over.
inline Vec2 line_extent(Ui& ui, std::string_view text, const bidi::FontId& font, float letter_spacing, bool rtl) {
  if (holds_arabic(text)) {
    const auto paragraphs = ui.text_engine().layout_paragraphs(text, rtl, font, std::numeric_limits<float>::infinity());
    return {paragraphs->width, paragraphs->height};
  }
  return text_galley(ui.gui(), text, font.size, font.family, letter_spacing, kWhite).size();
}

}  // namespace tolvane::ui
