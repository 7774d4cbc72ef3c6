#pragma once
// The program's own buttons: text, glyph, link and the two header buttons, painted in Palette
// colours with square corners. Each allocates exactly its size, reports itself to the widget log
// and returns the toolkit's response; the caller acts on a click in the same frame.

#include <limits>
#include <string_view>

#include "ui/toolkit/ui.h"
#include "ui/widgets/button_model.h"

namespace tolvane::ui {

class Gui;

// The label in "mono-bold" 11 pt; label + 32 wide (at least `min_width`, at most `max_width`),
// 34 high. A label too long for `max_width` is cut with "…" and shown whole in the hover text;
// `whole`, a part of the label (a version), is never what is cut (fit_keeping_whole).
Response text_button(Ui& ui, std::string_view label, ButtonKind kind, float min_width,
                     float max_width = std::numeric_limits<float>::infinity(), std::string_view whole = {});
// The width text_button gives `label`, without drawing it.
float text_button_width(Ui& ui, std::string_view label, float min_width);

// 34 x 34 with a pause or cross glyph; `hover_text` is its tooltip and accessibility label.
Response glyph_button(Ui& ui, GlyphKind glyph, std::string_view hover_text);

// `text` and " ↗" in "mono" 11 pt; opens `url` in the browser when clicked.
Response link_button(Ui& ui, std::string_view text, std::string_view url);

// A `size` square with a one-character glyph, or the spinner while `busy` (then not clickable).
Response header_icon_button(Ui& ui, std::string_view glyph, std::string_view hover_text, float size, bool busy);

// A text in "mono" 11 pt, text + 20 wide and `height` high, highlighted while hovered or `active`.
Response header_text_button(Ui& ui, std::string_view text, std::string_view hover_text, float height, bool active);

// "Quit Tolvane" as an outlined text button, drawn only when `show`; true when clicked (the caller
// then asks the program to end).
bool quit_button(Ui& ui, bool show);

// The primary button was released this frame completing a click (not after a drag): tells a click
// on a card from one on the card's own buttons.
bool primary_clicked(const Gui& gui);

}  // namespace tolvane::ui
