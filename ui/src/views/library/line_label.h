#pragma once
// One line of text in a given font and colour, through the widgets' line text (Arabic words in
// visual order, letter spacing elsewhere), measured, painted, cut to a width or as a label.

#include <string>
#include <string_view>

#include "bidi/text_engine_seam.h"
#include "ui/graphics/colour.h"
#include "ui/toolkit/ui.h"

namespace tolvane::ui {

// The size `text` takes.
Vec2 line_size(Ui& ui, std::string_view text, const bidi::FontId& font, float letter_spacing, bool rtl);

// Paints `text` with its top-left at `at`.
void paint_line(Ui& ui, Vec2 at, std::string_view text, const bidi::FontId& font, float letter_spacing, Colour colour,
                bool rtl);

// `text` cut at a character boundary and ended with "…" so that it fits `max_width`; the text
// itself when it fits.
std::string fit_line(Ui& ui, std::string_view text, const bidi::FontId& font, float letter_spacing, bool rtl,
                     float max_width);

// A label of `text` in the current layout, cut with "…" to the available width (the full text as
// its hover text then); hover sense only.
Response line_label(Ui& ui, std::string_view text, const bidi::FontId& font, Colour colour, bool rtl);

}  // namespace tolvane::ui
