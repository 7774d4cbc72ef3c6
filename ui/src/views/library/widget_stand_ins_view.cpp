/*
 * Draws the library's small widgets (filled labels, badges, a progress bar and a segmented
 * control) and puts together the version text of a card. The labels and segments measure their
 * text, allocate room for it, paint, and then record what they showed; the progress bar takes its
 * width from the caller instead. The segmented control leaves the rectangles of its segments in a
 * list, and frame_segments draws the outline and dividers from that list, so the control has to
 * run first.
 */
#include "widget_stand_ins.h"

#include <algorithm>

#include "ui/text_engine.h"
#include "ui/widgets/text.h"

namespace tolvane::ui {
namespace {

// The shared body of pill_label and badge. Space and record are made even when the tag is out of
// view; only the painting depends on visibility.
Response tag(Ui& ui, std::string_view text, const Galley& galley, Vec2 size, Colour fill, bool outline) {
  const Response response = ui.allocate(text, size, Sense::Hover);
  if (ui.is_visible(response.rect)) {
    const Palette& palette = palette_for(ui.dark());
    ui.fill_rect(response.rect, fill);
    if (outline) ui.stroke_rect(response.rect, {1.0f, palette.hairline});
    if (galley.block) ui.paint_text(response.rect.centre() - galley.size() * 0.5f, *galley.block, galley.colour);
  }
  WidgetRecord record;
  record.id = std::string(text);
  record.text = std::string(text);
  record.role = WidgetRole::Label;
  ui.record(response, std::move(record));
  return response;
}

}  // namespace

Response pill_label(Ui& ui, std::string_view text, Colour fill, Colour text_colour) {
  const Galley galley = text_galley(ui.gui(), text, 11.0f, "mono-bold", 1.65f, text_colour);
  // Leaves 8 at either side and 4 above and below: a text of 40 by 14 gives a label of 56 by 22.
  return tag(ui, text, galley, galley.size() + Vec2{16.0f, 8.0f}, fill, false);
}

Response badge(Ui& ui, std::string_view text, Colour text_colour) {
  const Galley galley = text_galley(ui.gui(), text, 10.0f, "mono", 0.0f, text_colour);
  // The height is fixed at 20 and only the width follows the text, so a text 40 wide gives a badge
  // of 52 by 20.
  return tag(ui, text, galley, {galley.size().x + 12.0f, 20.0f}, palette_for(ui.dark()).sunken, true);
}

Response progress_bar(Ui& ui, std::optional<float> fraction, std::string_view label, Colour fill, float width) {
  const Response response = ui.allocate(label, {width, 34.0f}, Sense::Hover);
  const Palette& palette = palette_for(ui.dark());
  // The track is the lowest 4 of the 34 allocated, and the label's bottom edge sits 6 above it.
  const Rect track{response.rect.left, response.rect.bottom - 4.0f, response.rect.right, response.rect.bottom};
  ui.fill_rect(track, palette.hairline);
  // A width of 200 with 0.25 fills 50, and 1.4 counts as full. An empty fraction paints the track
  // alone, since the fill below asks whether there is a value, not whether it is above 0.
  const float f = std::clamp(fraction.value_or(0.0f), 0.0f, 1.0f);
  if (fraction) ui.fill_rect({track.left, track.top, track.left + track.width() * f, track.bottom}, fill);
  const Galley galley = text_galley(ui.gui(), label, 11.0f, "mono", 0.0f, palette.text_muted);
  if (galley.block) ui.paint_text({response.rect.left, track.top - 6.0f - galley.size().y}, *galley.block, galley.colour);
  WidgetRecord record;
  record.id = std::string(label);
  record.text = std::string(label);
  record.role = WidgetRole::Other;
  record.tone = "progress";
  ui.record(response, std::move(record));
  return response;
}

SegmentColours standard_segment_colours(const Palette& palette) {
  return {palette.sunken, palette.contrast, palette.text_muted, palette.text_faint, palette.inverse, palette.on_inverse};
}

void segmented_control(Ui& ui, const std::vector<SegmentItem>& items, std::uint8_t& selection,
                       const SegmentColours& colours, bool& changed, std::vector<Rect>& rects) {
  for (const SegmentItem& item : items) {
    const bool selected = item.value == selection;
    const Galley label = text_galley(ui.gui(), item.label, 11.0f, "mono", 1.65f, colours.normal_label);
    const std::string count = item.count ? std::to_string(*item.count) : std::string();
    const Galley number = text_galley(ui.gui(), count, 11.0f, "mono", 0.0f, colours.count);
    // Padding of 12 at either side, and 8 between label and count: a label of 50 with a count of
    // 10 needs 92, without a count 74.
    const float width = label.size().x + (item.count ? number.size().x + 8.0f : 0.0f) + 24.0f;
    const Response response = ui.allocate(item.label, {width, 34.0f}, Sense::Click);
    const Rect r = response.rect;
    if (selected) {
      ui.fill_rect(r, colours.selected_fill);
    } else if (response.hovered) {
      ui.fill_rect(r, colours.hovered_fill);
    }
    const Colour text = selected ? colours.selected_label : response.hovered ? colours.hovered_label : colours.normal_label;
    const float y = r.centre().y - label.size().y / 2;
    if (label.block) ui.paint_text({r.left + 12.0f, y}, *label.block, text);
    if (item.count && number.block) {
      // On the selected segment the count is a dimmed form of the label colour. Elsewhere the
      // item's own colour is used only for a count above 0, so a 0 keeps the ordinary count
      // colour.
      const Colour c = selected ? scale_colour(colours.selected_label, 0.6f)
                                : (*item.count > 0 && item.count_colour ? *item.count_colour : colours.count);
      ui.paint_text({r.left + 12.0f + label.size().x + 8.0f, y}, *number.block, c);
    }
    ui.hover_text(response, item.hover_text);
    // A click on the segment already selected reports nothing. changed is only ever set to true
    // here, so the caller has to clear it beforehand.
    if (response.clicked && !selected) {
      selection = item.value;
      changed = true;
    }
    WidgetRecord record;
    record.id = item.label;
    record.text = item.label;
    record.label = item.count ? item.label + " " + count : item.label;
    record.role = WidgetRole::SelectableItem;
    record.selected = selected;
    ui.record(response, std::move(record));
    // Appended without emptying the list first; rectangles left from an earlier pass would widen
    // the frame drawn by frame_segments.
    rects.push_back(r);
  }
}

void frame_segments(Ui& ui, const std::vector<Rect>& rects, bool rtl) {
  if (rects.empty()) return;
  const Stroke hairline{1.0f, palette_for(ui.dark()).hairline};
  Rect all = rects.front();
  for (const Rect& r : rects) all = {std::min(all.left, r.left), std::min(all.top, r.top), std::max(all.right, r.right),
                                     std::max(all.bottom, r.bottom)};
  ui.stroke_rect(all, hairline);
  // One divider on the starting edge of each segment but the first, which is the right edge when
  // reading right to left. The half unit puts the line just inside the segment: one starting at 80
  // gets its line at 80.5. The rectangles must be in reading order for this.
  for (std::size_t i = 1; i < rects.size(); ++i) {
    const float x = rtl ? rects[i].right - 0.5f : rects[i].left + 0.5f;
    ui.line({x, rects.front().top}, {x, rects.front().bottom}, hairline);
  }
}

}  // namespace tolvane::ui

#include "ui/app/app_labels.h"

namespace tolvane::ui {

std::string version_line(const AppRow& row, AppState state) {
  const auto installed = installed_version_label(row);
  const auto latest = latest_version_label(row);
  // With 1.2 installed and 1.3 as the latest this gives "1.2 → 1.3". In any other state the
  // installed version is shown alone, even if the latest differs, and with neither known the
  // result is a single space.
  if (state == AppState::UpdateAvailable && installed && latest) return *installed + " \xe2\x86\x92 " + *latest;
  if (installed) return *installed;
  if (latest) return *latest;
  return " ";
}

}  // namespace tolvane::ui
