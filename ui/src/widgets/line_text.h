#pragma once
// One line of a widget's text that may hold Arabic (a translated label): laid out as a bidi
// paragraph when it does, so that its words come out in visual order, else as one block with the
// widget's letter spacing. For the painted widgets of this folder.

#include <limits>
#include <memory>
#include <string_view>

#include "base/utf8.h"
#include "bidi/bidi.h"
#include "bidi/bidi_layout.h"
#include "ui/text_engine.h"
#include "ui/toolkit/ui.h"
#include "ui/widgets/text.h"

namespace tolvane::ui {

inline bool holds_arabic(std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();) {
    if (bidi::in_arabic_ranges(next_code_point(text, pos))) return true;
  }
  return false;
}

struct LineText {
  std::shared_ptr<const bidi::BidiLayout> paragraphs;  // set for Arabic text
  Galley galley;                                       // otherwise

  Vec2 size() const { return paragraphs ? Vec2{paragraphs->width, paragraphs->height} : galley.size(); }
  void paint(Ui& ui, Vec2 top_left, Colour colour) const {
    const Vec2 s = size();
    if (paragraphs) {
      bidi::paint_bidi_lines(*paragraphs, ui.text_painter(), {top_left.x, top_left.y, top_left.x + s.x, top_left.y + s.y},
                             bidi::BidiAlign::Left, colour);
    } else if (galley.block && !galley.block->text.empty()) {
      ui.paint_text(top_left, *galley.block, colour);
    }
  }
};

// `rtl` is the paragraph direction of Arabic text (the interface language's).
inline LineText line_text(Ui& ui, std::string_view text, const bidi::FontId& font, float letter_spacing, bool rtl) {
  if (holds_arabic(text)) {
    return {ui.text_engine().layout_paragraphs(text, rtl, font, std::numeric_limits<float>::infinity()), {}};
  }
  return {nullptr, text_galley(ui.gui(), text, font.size, font.family, letter_spacing, kWhite)};
}

}  // namespace tolvane::ui
