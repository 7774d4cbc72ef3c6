#pragma once
// Until the shared tags, progress bar and segmented control arrive: the few of them the library
// draws, with the same names and arguments, so the library switches to the shared ones by its
// includes alone.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/toolkit/ui.h"
#include "ui/widgets/colour.h"
#include "ui/widgets/palette.h"

namespace tolvane::ui {

Response pill_label(Ui& ui, std::string_view text, Colour fill, Colour text_colour);
Response badge(Ui& ui, std::string_view text, Colour text_colour);
Response progress_bar(Ui& ui, std::optional<float> fraction, std::string_view label, Colour fill, float width);

struct SegmentItem {
  std::uint8_t value = 0;
  std::string label;
  std::string hover_text;
  std::optional<std::uint64_t> count;
  std::optional<Colour> count_colour;
};
struct SegmentColours {
  Colour hovered_fill;
  Colour hovered_label;
  Colour normal_label;
  Colour count;
  Colour selected_fill;
  Colour selected_label;
};
SegmentColours standard_segment_colours(const Palette& palette);
void segmented_control(Ui& ui, const std::vector<SegmentItem>& items, std::uint8_t& selection,
                       const SegmentColours& colours, bool& changed, std::vector<Rect>& rects);
void frame_segments(Ui& ui, const std::vector<Rect>& rects, bool rtl);

}  // namespace tolvane::ui

#include "ui/app/app_row.h"
#include "ui/app/app_state.h"

namespace tolvane::ui {
// The version summary of a card.
std::string version_line(const AppRow& row, AppState state);
}  // namespace tolvane::ui
