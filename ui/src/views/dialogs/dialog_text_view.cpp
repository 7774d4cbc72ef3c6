/*
 * Lays out a wrapped paragraph of mixed-direction text, takes its space, paints it if it is in
 * view and records it as a label. The layout has to come first because the space is sized from it.
 */
#include "ui/views/dialogs/dialog_text.h"

#include <string>

#include "bidi/bidi_layout.h"
#include "ui/text_engine.h"
#include "ui/widgets/bidi_widget_model.h"

namespace tolvane::ui {

Response dialog_text(Ui& ui, std::string_view text, const bidi::FontId& font, Colour colour, bool rtl,
                     bool align_right) {
  const BidiAlign align = align_right ? BidiAlign::Right : BidiAlign::Left;
  const float wrap = label_wrap_width(ui.available_width());
  const bidi::BidiLayout layout = bidi::layout_bidi_paragraphs(ui.text_engine(), text, rtl, font, wrap);
  // The text is also the widget's id, so equal texts in one id scope need a keyed scope each.
  const Response response = ui.allocate(text, bidi_label_size({layout.width, layout.height}, wrap, align), Sense::Hover);
  if (ui.is_visible(response.rect)) {
    const Rect& r = response.rect;
    bidi::paint_bidi_lines(layout, ui.text_painter(), {r.left, r.top, r.right, r.bottom}, align, colour);
  }
  WidgetRecord record;
  record.id = std::string(text);
  record.text = std::string(text);
  record.role = WidgetRole::Label;
  record.enabled = ui.enabled();
  ui.record(response, std::move(record));
  return response;
}

}  // namespace tolvane::ui
