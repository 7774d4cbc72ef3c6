#include "line_label.h"

#include <string>

#include "bidi/bidi_layout.h"
#include "ui/text_engine.h"
#include "ui/toolkit/gui.h"
#include "ui/widgets/text.h"

namespace tolvane::ui {
namespace {

constexpr float kUnbounded = 1.0e6f;

}  // namespace

Vec2 line_size(Ui& ui, std::string_view text, const bidi::FontId& font, float letter_spacing, bool rtl) {
  if (rtl) {
    const bidi::BidiLayout layout = bidi::layout_bidi_paragraphs(ui.text_engine(), text, true, font, kUnbounded);
    return {layout.width, layout.height};
  }
  return text_galley(ui.gui(), text, font.size, font.family, letter_spacing, WHITE).size();
}

void paint_line(Ui& ui, Vec2 at, std::string_view text, const bidi::FontId& font, float letter_spacing, Colour colour,
                bool rtl) {
  if (text.empty()) return;
  if (rtl) {
    const bidi::BidiLayout layout = bidi::layout_bidi_paragraphs(ui.text_engine(), text, true, font, kUnbounded);
    bidi::paint_bidi_lines(layout, ui.text_painter(), {at.x, at.y, at.x + layout.width, at.y + layout.height},
                           bidi::BidiAlign::Right, colour);
    return;
  }
  const Galley galley = text_galley(ui.gui(), text, font.size, font.family, letter_spacing, colour);
  if (galley.block) ui.paint_text(at, *galley.block, colour);
}

Response line_label(Ui& ui, std::string_view text, const bidi::FontId& font, Colour colour, bool rtl) {
  const Vec2 size = line_size(ui, text, font, 0.0f, rtl);
  const Response response = ui.allocate(text, size, Sense::Hover);
  if (ui.is_visible(response.rect)) paint_line(ui, response.rect.min(), text, font, 0.0f, colour, rtl);
  WidgetRecord record;
  record.id = std::string(text);
  record.text = std::string(text);
  record.role = WidgetRole::Label;
  ui.record(response, std::move(record));
  return response;
}

}  // namespace tolvane::ui
