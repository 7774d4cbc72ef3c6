/*
 * Lays out, measures and paints text. A Galley is laid-out text with a colour, for callers that
 * measure or paint by themselves. The label functions lay out their text first, because its size
 * is what they allocate, then paint it if it is visible and record the widget.
 */
#include <string>

#include "line_text.h"
#include "ui/i18n/translation_catalog.h"
#include "ui/text/text_engine.h"
#include "ui/toolkit/gui.h"
#include "ui/widgets/text.h"

namespace tolvane::ui {

namespace {

// A label the size of its text as one block, painted at its left edge and centred vertically.
Response block_label(Ui& ui, const StyledText& text, std::string_view tone) {
  // The handle must be updated before its width and height are read, since they describe the block
  // it holds at that moment.
  TextHandle& handle = ui.text_handle();
  handle.update_block(ui.text_engine(), text.text, text.format.font, text.format.letter_spacing);
  const Vec2 size{handle.width(), handle.height()};
  const Response response = ui.allocate(text.text, size, Sense::Hover);
  if (!text.text.empty() && ui.is_visible(response.rect)) {
    const Rect& r = response.rect;
    // The allocated rectangle may be taller than the text: in one 30 high, text 14 high starts 7
    // above the centre.
    ui.paint_text(handle, Rect::from_min_size({r.left, r.centre().y - size.y / 2}, size), bidi::BidiAlign::Left,
                  text.colour);
  }
  // The record is made even when nothing was painted, so labels out of view are still reported.
  ui.record(response, label_record(text.text, tone));
  return response;
}

}  // namespace

// A galley without a block measures as zero, so callers need no check of their own.
Vec2 Galley::size() const { return block ? Vec2{block->width, block->height} : Vec2{}; }

Galley text_galley(Gui& gui, std::string_view text, float size, std::string_view family, float letter_spacing,
                   Colour colour) {
  return {gui.text_engine().layout(text, {size, std::string(family)}, letter_spacing), colour};
}

Galley text_galley(Gui& gui, const StyledText& text) {
  return text_galley(gui, text.text, text.format.font.size, text.format.font.family, text.format.letter_spacing,
                     text.colour);
}

// Layout uses small_format, so the result fits text drawn in that format. The extra is added once
// to the total, and the colour does not change the width.
float small_text_width(Ui& ui, std::string_view text, Colour colour, float extra) {
  const TextFormat format = small_format();
  return text_galley(ui.gui(), text, format.font.size, format.font.family, format.letter_spacing, colour).size().x +
         extra;
}

Response mono_label(Ui& ui, std::string_view text, Colour colour) {
  // Arabic words come out in visual order, in the interface language's direction.
  const TextFormat format = caption_format();
  const LineText line = line_text(ui, text, format.font, format.letter_spacing, current_language().code == "ar");
  const Response response = ui.allocate(text, line.size(), Sense::Hover);
  if (!text.empty() && ui.is_visible(response.rect)) {
    line.paint(ui, {response.rect.left, response.rect.centre().y - line.size().y / 2}, colour);
  }
  WidgetRecord record;
  // The id and text are the string as passed in, not the visual order that line_text produces for
  // painting.
  record.id = std::string(text);
  record.text = std::string(text);
  record.role = WidgetRole::Label;
  record.tone = "caption";
  ui.record(response, std::move(record));
  return response;
}

Response styled_label(Ui& ui, const StyledText& text) { return block_label(ui, text, "styled"); }

}  // namespace tolvane::ui
