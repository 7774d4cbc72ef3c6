#pragma once
// The painted pieces of the picture carousel and the lightbox, over rectangles their caller placed:
// the placeholder of a picture that is loading or failed, and the previous and next arrows. Their
// rules live in carousel_model.h.

#include <optional>
#include <string>
#include <string_view>

#include "ui/toolkit/ui.h"
#include "ui/widgets/palette.h"

namespace tolvane::ui {

// "Loading pictures…", or the failure message with the failure text as hover text; `backdrop`
// picks the lightbox's look over the page's.
void picture_placeholder(Ui& ui, const Rect& rect, std::string_view id, const std::optional<std::string>& failure,
                         const Palette& palette, bool backdrop);

// A square button with a chevron; true when clicked (or activated) this frame.
bool carousel_arrow(Ui& ui, const Rect& rect, std::string_view id, bool previous, std::string_view hover_text,
                    const Palette& palette);

}  // namespace tolvane::ui
