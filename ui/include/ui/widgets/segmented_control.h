#pragma once
// The segmented control of the library filter and the theme choice: touching segments, one per
// choice, the selected one filled. Its rules live in segmented_control_model.h.

#include <cstdint>
#include <vector>

#include "ui/toolkit/ui.h"
#include "ui/widgets/segmented_control_model.h"

namespace tolvane::ui {

// Draws `items` left to right in the order given (callers reverse them right to left), a group
// named `name` (the setting it sets, translated) of radio buttons for assistive technology. A click
// on an unselected segment writes its value into `selection` and sets `changed`; each segment's
// rectangle is appended to `rects`.
void segmented_control(Ui& ui, std::string_view name, const std::vector<SegmentItem>& items, std::uint8_t& selection,
                       const SegmentColours& colours, bool& changed, std::vector<Rect>& rects);

// The 1 pt hairline frame callers draw around the segments of `rects` and between them.
void frame_segments(Ui& ui, const std::vector<Rect>& rects, bool rtl);

}  // namespace tolvane::ui
