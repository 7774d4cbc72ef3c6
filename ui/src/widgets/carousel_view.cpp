/*
 * Draws the carousel's picture placeholder and its arrows inside rectangles chosen by the caller,
 * taking colours, wording and points from the carousel model. Both register the rectangle for
 * interaction first, paint if it is visible, and record themselves either way. Neither keeps state
 * or changes the picture shown.
 */
#include <string>

#include "bidi/bidi_layout.h"
#include "ui/i18n/translation_catalog.h"
#include "ui/text/font_families.h"
#include "ui/text/text_engine.h"
#include "ui/widgets/carousel.h"
#include "ui/widgets/carousel_model.h"

namespace tolvane::ui {

// The message on the picture is a general one; the failure's own words appear only in the hover
// text. Without a failure there is no hover text.
void picture_placeholder(Ui& ui, const Rect& rect, std::string_view id, const std::optional<std::string>& failure,
                         const Palette& palette, bool backdrop) {
  const std::string message = placeholder_message(failure);
  const PlaceholderLook look = placeholder_look(palette, backdrop);
  const Response response = ui.interact(id, rect, Sense::Hover);
  if (ui.is_visible(rect)) {
    ui.fill_rect(rect, look.fill);
    const bidi::FontId font{kPlaceholderTextSize, std::string(kProportionalFamily)};
    // The text is laid out only once the rectangle is known to be visible, and wrapped to the
    // placeholder's width less its margins.
    const bidi::BidiLayout layout = bidi::layout_bidi_paragraphs(
        ui.text_engine(), message, current_language().code == "ar", font, placeholder_wrap_width(rect));
    // The wrapped block is centred as a whole, then each line is centred within the block's width.
    const Vec2 at = centred_text_origin(rect, {layout.width, layout.height});
    bidi::paint_bidi_lines(layout, ui.text_painter(), {at.x, at.y, at.x + layout.width, at.y + layout.height},
                           bidi::BidiAlign::Center, look.text);
  }
  WidgetRecord record;
  record.id = std::string(id);
  record.text = message;
  record.label = message;
  record.role = WidgetRole::Label;
  record.tone = backdrop ? "backdrop" : "page";
  ui.record(response, std::move(record));
  if (failure) ui.hover_text(response, *failure);
}

// Returns whether the arrow was clicked in this call; moving to another picture is left to the
// caller.
bool carousel_arrow(Ui& ui, const Rect& rect, std::string_view id, bool previous, std::string_view hover_text,
                    const Palette& palette) {
  const Response response = ui.interact(id, rect, Sense::Click);
  if (ui.is_visible(rect)) {
    const ArrowLook look = carousel_arrow_look(palette, response.hovered);
    ui.fill_rect(rect, look.fill);
    ui.stroke_rect(rect, {1.0f, look.outline});
    const auto points = chevron_points(rect, previous);
    // The middle point is the tip, shared by both strokes.
    ui.line(points[0], points[1], {kChevronStroke, look.chevron});
    ui.line(points[1], points[2], {kChevronStroke, look.chevron});
  }
  WidgetRecord record;
  record.id = std::string(id);
  record.label = std::string(hover_text);
  record.role = WidgetRole::Button;
  record.enabled = ui.enabled();
  record.tone = response.hovered ? "hovered" : "normal";
  ui.record(response, std::move(record));
  ui.hover_text(response, hover_text);
  ui.pointing_hand(response);
  return response.clicked;
}

}  // namespace tolvane::ui
