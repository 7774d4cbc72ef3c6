#pragma once
// The rules of the segmented control (filter chips, theme choice): segment sizes, colours, how a
// segment reports itself and what a click changes; and how the caller frames the segments. The
// drawing lives in segmented_control.h.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ui/graphics/colour.h"
#include "ui/toolkit/geometry.h"
#include "ui/widgets/palette.h"

namespace tolvane::ui {

// One segment: the choice it stands for, its texts and an optional number after the label.
struct SegmentItem {
  std::uint8_t value = 0;
  std::string label;
  std::string hover_text;
  std::optional<std::uint64_t> count;  // none: no number and no room for it
  std::optional<Colour> count_colour;  // highlight of a count above zero on an unselected segment
};

// The colours a caller gives (both callers pass the Palette entries named here).
struct SegmentColours {
  Colour hovered_fill;    // sunken
  Colour hovered_label;   // contrast
  Colour normal_label;    // text_muted
  Colour count;           // text_faint
  Colour selected_fill;   // inverse
  Colour selected_label;  // on_inverse
};

// The colours both callers pass.
SegmentColours standard_segment_colours(const Palette& palette);

inline constexpr float kSegmentHeight = 34.0f;
inline constexpr float kSegmentPadding = 12.0f;  // before the label and after the last text
inline constexpr float kSegmentCountGap = 8.0f;  // between the label and the number

// Label + number part + 24 wide, 34 high; the number part is the number's width + 8, or nothing.
Vec2 segment_size(float label_width, std::optional<float> count_width);

// Selected: the selected label at 0.6; else the item's highlight for a count above zero; else the
// plain count colour.
Colour segment_count_colour(const SegmentItem& item, bool selected, const SegmentColours& colours);

struct SegmentLook {
  std::optional<Colour> fill;
  Colour label = kTransparentColour;
};
// The selected segment ignores the pointer.
SegmentLook segment_look(bool selected, bool hovered, const SegmentColours& colours);

// The label, and a blank and the count when one is shown.
std::string segment_accessible_label(const SegmentItem& item);

// A click on an unselected segment selects it and sets `changed`; on the selected one nothing.
void apply_segment_click(const SegmentItem& item, std::uint8_t& selection, bool& changed);

// The frame the callers draw around the segments: the outline around all of them and the
// separators, each along the edge a segment shares with the one before it (its right edge when
// the items run right to left).
struct SegmentFrame {
  Rect outline;
  std::vector<std::pair<Vec2, Vec2>> separators;
};
SegmentFrame segment_frame(const std::vector<Rect>& rects, bool rtl);

}  // namespace tolvane::ui
