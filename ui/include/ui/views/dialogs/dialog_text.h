#pragma once
// A wrapping text of a dialog in a colour of its own (bidi_label takes its colour from a tone).

#include <string_view>

#include "bidi/text_engine_seam.h"
#include "ui/toolkit/ui.h"
#include "ui/widgets/colour.h"

namespace tolvane::ui {

// Wraps at the available width; right aligned when `rtl`. Hover sense only.
Response dialog_text(Ui& ui, std::string_view text, const bidi::FontId& font, Colour colour, bool rtl);

}  // namespace tolvane::ui
