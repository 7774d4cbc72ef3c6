#include "line_label.h"

#include <string>
#include <vector>

#include "../../widgets/line_text.h"
#include "ui/text/text_engine.h"
#include "ui/toolkit/gui.h"
#include "ui/widgets/text.h"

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
  if (line_size(ui, text, font, letter_spacing, rtl).x <= max_width) return std::string(text);
  // The longest prefix, cut before a UTF-8 lead byte, that fits with the ellipsis.
  std::vector<std::size_t> cuts;
  for (std::size_t i = 1; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) cuts.push_back(i);
  }
  std::size_t low = 0;
  std::size_t high = cuts.size();
  std::string best = "\xe2\x80\xa6";
  while (low < high) {
    const std::size_t mid = (low + high) / 2;
    std::string candidate = std::string(text.substr(0, cuts[mid])) + "\xe2\x80\xa6";
    if (line_size(ui, candidate, font, letter_spacing, rtl).x <= max_width) {
      best = std::move(candidate);
      low = mid + 1;
    } else {
      high = mid;
    }
  }
  return best;
}

Response line_label(Ui& ui, std::string_view text, const bidi::FontId& font, Colour colour, bool rtl) {
  const std::string shown = fit_line(ui, text, font, 0.0f, rtl, ui.available_width());
  const Vec2 size = line_size(ui, shown, font, 0.0f, rtl);
  const Response response = ui.allocate(text, size, Sense::Hover);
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
