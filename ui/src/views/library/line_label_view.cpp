/*
 * Measures, paints and shortens single lines of text for the library views. Callers measure with
 * line_size and paint with paint_line, so both must get the same font, spacing and direction or
 * the text will not fill the space computed for it.
 */
#include "line_label.h"

#include <string>

#include "../../widgets/line_text.h"
#include "ui/text/text_engine.h"
#include "ui/toolkit/gui.h"
#include "ui/widgets/text.h"
#include "ui/widgets/text_fit_model.h"

namespace tolvane::ui {

Vec2 line_size(Ui& ui, std::string_view text, const bidi::FontId& font, float letter_spacing, bool rtl) {
  return line_extent(ui, text, font, letter_spacing, rtl);
}

void paint_line(Ui& ui, Vec2 at, std::string_view text, const bidi::FontId& font, float letter_spacing, Colour colour,
                bool rtl) {
  if (!text.empty()) line_text(ui, text, font, letter_spacing, rtl).paint(ui, at, colour);
}

std::string fit_line(Ui& ui, std::string_view text, const bidi::FontId& font, float letter_spacing, bool rtl,
                     float max_width) {
  // Candidates are measured by line_size, so the cut follows the laid-out width and not a
  // character count.
  return fit_with_ellipsis(text, max_width,
                           [&](std::string_view shown) { return line_size(ui, shown, font, letter_spacing, rtl).x; });
}

Response line_label(Ui& ui, std::string_view text, const bidi::FontId& font, Colour colour, bool rtl) {
  const std::string shown = fit_line(ui, text, font, 0.0f, rtl, ui.available_width());
  const Vec2 size = line_size(ui, shown, font, 0.0f, rtl);
  // Allocated and recorded under the full text, so the id stays the same when a new width changes
  // the cut.
  const Response response = ui.allocate(text, size, Sense::Hover);
  // Off-screen labels skip only the painting; they still take their space and are recorded.
  if (ui.is_visible(response.rect)) paint_line(ui, response.rect.min(), shown, font, 0.0f, colour, rtl);
  if (shown != text) ui.hover_text(response, text, rtl);
  WidgetRecord record;
  record.id = std::string(text);
  record.text = shown;
  record.role = WidgetRole::Label;
  ui.record(response, std::move(record));
  return response;
}

}  // namespace tolvane::ui
