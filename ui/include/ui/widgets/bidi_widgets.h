#pragma once
// The label and button for every text that may hold Arabic: laid out with the bidirectional
// paragraph layout and painted by the program, in place of the toolkit's own label and button.

#include <string_view>

#include "bidi/text_engine_seam.h"
#include "ui/toolkit/ui.h"
#include "ui/widgets/bidi_widget_model.h"

namespace tolvane::ui {

// Wraps at the available width (at least 10 points); `rtl` is the paragraph direction (callers
// pass whether the interface language is Arabic). Hover sense only.
Response bidi_label(Ui& ui, std::string_view text, bool rtl, const bidi::FontId& font, BidiTone tone, BidiAlign align);
// The same label in a colour of its own instead of a tone's.
Response bidi_label_coloured(Ui& ui, std::string_view text, bool rtl, const bidi::FontId& font, Colour colour,
                             BidiAlign align);

// The text in the "button" text style, breaking only at line feeds, centred; at least the minimum
// sizes and the interaction height. Click sense. `accessible_label`, when given, is what assistive
// technology is told instead of the text (for glyphs).
Response bidi_button(Ui& ui, std::string_view text, bool rtl, BidiButtonStyle style, float min_width, float min_height,
                     std::string_view accessible_label = {});

}  // namespace tolvane::ui
