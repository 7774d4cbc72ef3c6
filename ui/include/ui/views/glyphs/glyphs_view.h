#pragma once
// Painting the chrome's drawn glyphs, and the toolbar buttons that carry them.

#include <string_view>

#include "ui/toolkit/ui.h"
#include "ui/views/glyphs/glyphs_model.h"

namespace tolvane::ui {

void paint_chrome_glyph(Ui& ui, ChromeGlyph glyph, const Rect& rect, float size, Colour colour);

// A Standard bidi button showing a drawn glyph, at least 28 high; `label` is its hover text and
// what it tells assistive technology.
Response glyph_bidi_button(Ui& ui, ChromeGlyph glyph, std::string_view glyph_text, std::string_view label);

}  // namespace tolvane::ui
