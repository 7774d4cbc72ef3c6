#pragma once
// The fonts and letter spacings the custom widgets lay their text out in, and styled text: a text
// that carries its own format.

#include <string>
#include <string_view>

#include "bidi/text_engine_seam.h"
#include "ui/graphics/colour.h"

namespace tolvane::ui {

struct TextFormat {
  bidi::FontId font;
  float letter_spacing = 0.0f;  // extra points after every cluster
};

// "mono" 11 pt, spacing 1.65: captions, links, header text buttons.
TextFormat caption_format();
// "mono-bold" 11 pt, spacing 1.32: text button labels.
TextFormat button_label_format();
// "display" at `size`, spacing -0.02 x size: headings.
TextFormat display_format(float size);
// The proportional family at 12 pt: what small_text_width measures.
TextFormat small_format();
// The proportional family at 17 pt: header button glyphs.
TextFormat header_glyph_format();

// A text with its own format and colour, accepted by labels in place of a plain string.
struct StyledText {
  std::string text;
  TextFormat format;
  Colour colour = kWhite;
};

// `text` in "display" at `size` in `colour`, spacing -0.02 x size.
StyledText display_text_format(std::string_view text, float size, Colour colour);

}  // namespace tolvane::ui
