#pragma once
// A hover popup whose content is drawn by the caller: the widgets of a Ui in the tooltip beside
// the pointer, for hover texts made of more than one plain text.

#include <functional>

#include "ui/toolkit/ui.h"

namespace tolvane::ui {

// Hover popups lay their content out in a column this wide.
inline constexpr float kHoverPopupWidth = 360.0f;

// While `response` is hovered: `content` runs in a top-to-bottom column in the tooltip, flush
// with the column's end edge when `align_end`.
void hover_popup(Ui& ui, const Response& response, bool align_end, const std::function<void(Ui&)>& content);

}  // namespace tolvane::ui
