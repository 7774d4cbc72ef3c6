#include <string>

#include "ui/text_engine.h"
#include "ui/widgets/segmented_control.h"
#include "ui/widgets/text.h"
#include "ui/widgets/visuals.h"

namespace tolvane::ui {
namespace {

Galley caption_galley(Gui& gui, std::string_view text, Colour colour) {
  const TextFormat format = caption_format();
  return text_galley(gui, text, format.font.size, format.font.family, format.letter_spacing, colour);
}

void paint_at_left(Ui& ui, float left, const Rect& rect, const Galley& galley, Colour colour) {
  if (!galley.block || galley.block->text.empty()) return;
  ui.paint_text({left, rect.centre().y - galley.size().y / 2}, *galley.block, colour);
}

void segment(Ui& ui, const SegmentItem& item, std::uint8_t& selection, const SegmentColours& colours, bool& changed,
             std::vector<Rect>& rects) {
  const bool selected = selection == item.value;
  const Galley label = caption_galley(ui.gui(), item.label, colours.normal_label);
  const std::string count_text = item.count ? std::to_string(*item.count) : std::string();
  const Colour count_colour = segment_count_colour(item, selected, colours);
  const Galley count = caption_galley(ui.gui(), count_text, count_colour);
  const std::optional<float> count_width = item.count ? std::optional(count.size().x) : std::nullopt;
  const Response response = ui.allocate(item.label, segment_size(label.size().x, count_width), Sense::Click);
  const SegmentLook look = segment_look(selected, response.hovered, colours);
  if (ui.is_visible(response.rect)) {
    if (look.fill) ui.fill_rect(response.rect, *look.fill);
    const float label_left = response.rect.left + kSegmentPadding;
    paint_at_left(ui, label_left, response.rect, label, look.label);
    paint_at_left(ui, label_left + label.size().x + kSegmentCountGap, response.rect, count, count_colour);
  }
  WidgetRecord record;
  record.id = item.label;
  record.text = count_text.empty() ? item.label : item.label + " " + count_text;
  record.label = segment_accessible_label(item);
  record.role = WidgetRole::Button;
  record.enabled = ui.enabled();
  record.selected = selected;
  record.tone = selected ? "selected" : (item.count_colour && item.count.value_or(0) > 0 ? "highlight" : "segment");
  ui.record(response, std::move(record));
  ui.hover_text(response, item.hover_text);
  ui.pointing_hand(response);
  if (response.clicked) apply_segment_click(item, selection, changed);
  rects.push_back(response.rect);
}

}  // namespace

void segmented_control(Ui& ui, const std::vector<SegmentItem>& items, std::uint8_t& selection,
                       const SegmentColours& colours, bool& changed, std::vector<Rect>& rects) {
  ui.row(false, [&](Ui& row) {
    for (const SegmentItem& item : items) segment(row, item, selection, colours, changed, rects);
  }, kSegmentHeight, 0.0f);
}

void frame_segments(Ui& ui, const std::vector<Rect>& rects, bool rtl) {
  const Stroke hairline{1.0f, palette_for(current_theme_is_dark(ui.gui())).hairline};
  const SegmentFrame frame = segment_frame(rects, rtl);
  if (rects.empty()) return;
  ui.stroke_rect(frame.outline, hairline);
  for (const auto& [from, to] : frame.separators) ui.line(from, to, hairline);
}

}  // namespace tolvane::ui
