/*
 * Holds the rules of the segmented control without drawing: sizes, colours, click handling and the
 * lines around and between segments. Where states overlap, selected wins over hovered.
 */
#include "ui/widgets/segmented_control_model.h"

#include <algorithm>

namespace tolvane::ui {

SegmentColours standard_segment_colours(const Palette& palette) {
  return {palette.sunken,     palette.contrast, palette.text_muted,
          palette.text_faint, palette.inverse,  palette.on_inverse};
}

Vec2 segment_size(float label_width, std::optional<float> count_width) {
  // The gap is added only with a count: if gap were 4 and padding 10, a label of 40 with a count
  // of 12 gives 40 + 16 + 20 = 76.
  const float count_part = count_width ? *count_width + kSegmentCountGap : 0.0f;
  return {label_width + count_part + 2 * kSegmentPadding, kSegmentHeight};
}

Colour segment_count_colour(const SegmentItem& item, bool selected, const SegmentColours& colours) {
  // A selected segment ignores the item's own count colour, which otherwise applies only to counts
  // above 0.
  if (selected) return scale_colour(colours.selected_label, 0.6f);
  if (item.count_colour && item.count.value_or(0) > 0) return *item.count_colour;
  return colours.count;
}

SegmentLook segment_look(bool selected, bool hovered, const SegmentColours& colours) {
  if (selected) return {colours.selected_fill, colours.selected_label};
  if (hovered) return {colours.hovered_fill, colours.hovered_label};
  return {std::nullopt, colours.normal_label};
}

std::string segment_accessible_label(const SegmentItem& item) {
  if (!item.count) return item.label;
  return item.label + " " + std::to_string(*item.count);
}

// changed is only ever set, never cleared, so the caller resets it. Clicking the segment already
// selected leaves it alone.
void apply_segment_click(const SegmentItem& item, std::uint8_t& selection, bool& changed) {
  if (selection == item.value) return;
  selection = item.value;
  changed = true;
}

SegmentFrame segment_frame(const std::vector<Rect>& rects, bool rtl) {
  SegmentFrame frame;
  if (rects.empty()) return frame;
  const Rect& first = rects.front();
  const Rect& last = rects.back();
  // Taking the smaller and larger edges of both ends gives the same outline in either order of the
  // rectangles.
  frame.outline = {std::min(first.left, last.left), std::min(first.top, last.top), std::max(first.right, last.right),
                   std::max(first.bottom, last.bottom)};
  // Starts at the second rectangle, so a single segment has no separators.
  for (std::size_t i = 1; i < rects.size(); ++i) {
    const float x = rtl ? rects[i].right : rects[i].left;
    frame.separators.emplace_back(Vec2{x, rects[i].top}, Vec2{x, rects[i].bottom});
  }
  return frame;
}

}  // namespace tolvane::ui
