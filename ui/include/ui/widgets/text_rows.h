#pragma once
// Rows of small texts shared by the cards and the details drawer: the numbered section caption,
// the "number / title" row it draws, the row of pieces split at " · ", and the height of two
// stacked lines.

#include <string_view>

#include "bidi/text_engine_seam.h"
#include "ui/toolkit/ui.h"

namespace tolvane::ui {

// "01 / Features": a row as tall as the interaction height with the number, " / " and the title
// centred, right to left in a right-to-left layout.
void section_caption(Ui& ui, std::string_view number, std::string_view title);

// A row of the number and " / " in `number_colour`, then the title in `title_colour`, as "mono"
// captions with no gap, starting at the right edge when `rtl`.
void details_path_row(Ui& ui, std::string_view number, std::string_view title, Colour number_colour,
                      Colour title_colour, bool rtl);

// The pieces of `text` between its " · " as weak 12.5 pt bidi labels with a "·" label between
// them; each piece right to left unless `ltr`.
void details_dot_row(Ui& ui, std::string_view text, bool ltr);

// Two lines of the two fonts stacked with a 4 pt gap.
float stacked_lines_height(Gui& gui, const bidi::FontId& first, const bidi::FontId& second);

}  // namespace tolvane::ui
