/*
 * Draws a row of touching segments of which one is selected, each with a label and perhaps a
 * count. segmented_control first lays out and measures the texts, then claims one strip of their
 * total width, then places the segments in it and reports their rectangles. frame_segments uses
 * such rectangles to draw the outline and separators, so it has to come after, over the fills. The
 * selection belongs to the caller and is changed in place by a click.
 */
#include <string>

#include "line_text.h"
#include "ui/i18n/translation_catalog.h"
#include "ui/widgets/segmented_control.h"
#include "ui/widgets/visuals.h"

namespace tolvane::ui {
namespace {

// Carries the laid-out texts from the measuring pass to the painting pass, so that each takes its
// text handle once.
struct MeasuredSegment {
  LineText label;
  std::string count_text;
  LineText count;
  Vec2 size;
};

void segment(Ui& ui, const Rect& rect, const SegmentItem& item, const MeasuredSegment& measured,
             std::uint8_t& selection, const SegmentColours& colours, bool& changed) {
  // Read before this segment's own click is applied at the end, so a segment that is clicked takes
  // on the selected look at the next drawing.
  const bool selected = selection == item.value;
  // Known by its value: its label is translated and its count changes.
  const Response response = ui.keyed("segment-" + std::to_string(item.value),
                                     [&](Ui& k) { return k.interact(item.label, rect, Sense::Click); });
  const SegmentLook look = segment_look(selected, response.hovered, colours);
  if (ui.is_visible(rect)) {
    if (look.fill) ui.fill_rect(rect, *look.fill);
    const float label_left = rect.left + kSegmentPadding;
    const float middle = rect.centre().y;
    measured.label.paint(ui, {label_left, middle - measured.label.size().y / 2}, look.label);
    if (item.count) {
      measured.count.paint(
          ui, {label_left + measured.label.size().x + kSegmentCountGap, middle - measured.count.size().y / 2},
          segment_count_colour(item, selected, colours));
    }
  }
  WidgetRecord record;
  record.id = item.label;
  // The count text is empty only when the item has no count; a count of 0 is shown as "0".
  record.text = measured.count_text.empty() ? item.label : item.label + " " + measured.count_text;
  record.label = segment_accessible_label(item);
  record.role = WidgetRole::RadioButton;
  record.enabled = ui.enabled();
  record.selected = selected;
  // Highlight follows the condition by which segment_count_colour picks the item's own colour, so
  // the two should change together.
  record.tone = selected ? "selected" : (item.count_colour && item.count.value_or(0) > 0 ? "highlight" : "segment");
  ui.record(response, std::move(record));
  ui.hover_text(response, item.hover_text, current_language().code == "ar");
  ui.pointing_hand(response);
  if (response.clicked) apply_segment_click(item, selection, changed);
}

}  // namespace

void segmented_control(Ui& ui, std::string_view name, const std::vector<SegmentItem>& items, std::uint8_t& selection,
                       const SegmentColours& colours, bool& changed, std::vector<Rect>& rects) {
  const TextFormat format = caption_format();
  const bool rtl = current_language().code == "ar";
  std::vector<MeasuredSegment> measured;
  float width = 0.0f;
  // All segments are measured before any is placed, because the strip needs their total width
  // first.
  for (const SegmentItem& item : items) {
    MeasuredSegment m;
    m.label = line_text(ui, item.label, format.font, format.letter_spacing, rtl);
    if (item.count) {
      m.count_text = std::to_string(*item.count);
      m.count = line_text(ui, m.count_text, format.font, format.letter_spacing, rtl);
    }
    m.size = segment_size(m.label.size().x, item.count ? std::optional(m.count.size().x) : std::nullopt);
    width += m.size.x;
    measured.push_back(std::move(m));
  }
  // The strip takes its place in the enclosing layout as one piece (at the end edge of a
  // right-to-left row); the segments then run left to right inside it, touching.
  const Rect strip = ui.allocate("segments", {width, kSegmentHeight}, Sense::Hover).rect;
  // Shared by the loop below through the capture: each segment starts at the right edge of the one
  // before. Widths of 50 and 70 from 10 give 10 to 60 and 60 to 130.
  float left = strip.left;
  // One choice among its segments, named by what it chooses.
  ui.accessible_container(
      WidgetRole::Group, "segments-group", name,
      [&](Ui& labelled) {
        labelled.focus_group("segments", [&](Ui& group) {
          for (std::size_t i = 0; i < items.size(); ++i) {
            const Rect rect = Rect::from_min_size({left, strip.top}, measured[i].size);
            segment(group, rect, items[i], measured[i], selection, colours, changed);
            // Rectangles are appended in item order and rects is not cleared here, so whatever the
            // caller left in it stays in front.
            rects.push_back(rect);
            left = rect.right;
          }
        });
      },
      strip);
}

void frame_segments(Ui& ui, const std::vector<Rect>& rects, bool rtl) {
  const Stroke hairline{1.0f, palette_for(current_theme_is_dark(ui.gui())).hairline};
  const SegmentFrame frame = segment_frame(rects, rtl);
  // With no segments the frame is empty, and nothing is drawn.
  if (rects.empty()) return;
  ui.stroke_rect(frame.outline, hairline);
  for (const auto& [from, to] : frame.separators) ui.line(from, to, hairline);
}

}  // namespace tolvane::ui
