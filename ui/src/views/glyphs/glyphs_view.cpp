/*
 * Paints toolbar glyphs as lines and builds a clickable button around one. The button first
 * reserves its space, which yields the response that the look, the painting and the widget record
 * all draw on. Painting is skipped when the button is out of view, but the record, hover text and
 * click result are still produced.
 */
#include "ui/views/glyphs/glyphs_view.h"

#include <string>

#include "ui/toolkit/gui.h"
#include "ui/widgets/bidi_widget_model.h"
#include "ui/widgets/buttons.h"
#include "ui/widgets/palette.h"
#include "ui/widgets/visuals.h"

namespace tolvane::ui {
namespace {

constexpr float kToolbarGlyphSize = 14.0f;

}  // namespace

void paint_chrome_glyph(Ui& ui, ChromeGlyph glyph, const Rect& rect, float size, Colour colour) {
  const GlyphShape shape = chrome_glyph_shape(glyph, rect.centre(), size);
  for (const GlyphShape::Segment& segment : shape.segments)
    ui.line(segment.from, segment.to, {shape.stroke_width, colour});
}

Response glyph_bidi_button(Ui& ui, ChromeGlyph glyph, std::string_view glyph_text, std::string_view label) {
  const Spacing& spacing = ui.style().spacing;
  const Vec2 size = bidi_button_size({kToolbarGlyphSize, kToolbarGlyphSize}, spacing, 28.0f, 28.0f);
  const Response response = ui.allocate(label, size, Sense::Click);
  if (ui.is_visible(response.rect)) {
    const InteractionState state =
        interaction_state(response.hovered, response.held, response.focused, response.clicked);
    const BidiButtonLook look =
        bidi_button_look(ui.visuals(), BidiButtonStyle::Standard, state, response.hovered, response.held);
    // Only the background grows with the look's expansion; the glyph below stays centred in the
    // allocated rect at its fixed size, so it does not shift as the look changes.
    const Rect painted = response.rect.expand(look.expansion);
    if (look.fill) ui.fill_rect(painted, *look.fill, look.corner_radius);
    if (look.outline) ui.stroke_rect(painted, *look.outline, look.corner_radius);
    paint_chrome_glyph(ui, glyph, response.rect, kToolbarGlyphSize, look.text);
  }
  WidgetRecord record;
  record.id = std::string(label);
  // The glyph is painted as lines, so its text goes only into this record.
  record.text = std::string(glyph_text);
  record.label = std::string(label);
  record.role = WidgetRole::Button;
  record.enabled = ui.enabled();
  record.tone = std::string(bidi_button_style_name(BidiButtonStyle::Standard));
  ui.record(response, std::move(record));
  ui.hover_text(response, label);
  if (ui.enabled()) ui.pointing_hand(response);
  return response;
}

}  // namespace tolvane::ui
