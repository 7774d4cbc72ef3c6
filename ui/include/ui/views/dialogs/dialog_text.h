#pragma once
// A wrapping text of a dialog in a colour of its own (bidi_label takes its colour from a tone).

#include <string_view>

#include "bidi/text_engine_seam.h"
#include "ui/toolkit/ui.h"
#include "ui/widgets/colour.h"

namespace tolvane::ui {

// Wraps at the available width. `rtl` is the paragraph direction: lines break only at its spaces,
// so texts that arrive from outside (notices, release notes) are laid out left to right and only
// aligned to the right (`align_right`) in Arabic. Hover sense only.
Response dialog_text(Ui& ui, std::string_view text, const bidi::FontId& font, Colour colour, bool rtl,
                     bool align_right);

}  // namespace tolvane::ui
