/*
 * Draws labels and buttons whose text may run in either direction. Both kinds follow one path: the
 * text is laid out, its size gives the space to reserve, the widget is painted if it can be seen,
 * and a record of it is logged. Sizes, looks and names come from separate model functions, so this
 * code mainly passes values between those and the toolkit.
 */
#include <string>

#include "bidi/bidi_layout.h"
#include "ui/text/text_engine.h"
#include "ui/toolkit/gui.h"
#include "ui/widgets/bidi_widgets.h"

namespace tolvane::ui {

namespace {

Response label(Ui& ui, std::string_view text, bool rtl, const bidi::FontId& font, Colour colour, BidiAlign align,
               std::string_view tone) {
  const float wrap = label_wrap_width(ui.available_width());
  const TextHandle& handle = ui.text_handle(text, rtl, font, wrap);
  const Response response =
      ui.allocate(text, bidi_label_size({handle.width(), handle.height()}, wrap, align), Sense::Hover);
  // Only the painting depends on being visible. The space and the record are made regardless, so
  // that the layout and the log don't change with scrolling.
  if (ui.is_visible(response.rect)) ui.paint_text(handle, response.rect, align, colour);
  ui.record(response, label_record(text, tone, ui.enabled()));
  return response;
}

}  // namespace

Response bidi_label(Ui& ui, std::string_view text, bool rtl, const bidi::FontId& font, BidiTone tone, BidiAlign align) {
  return label(ui, text, rtl, font, tone_colour(ui.visuals(), tone), align, bidi_tone_name(tone));
}

Response bidi_label_coloured(Ui& ui, std::string_view text, bool rtl, const bidi::FontId& font, Colour colour,
                             BidiAlign align) {
  return label(ui, text, rtl, font, colour, align, "");
}

Response bidi_button(Ui& ui, std::string_view text, bool rtl, BidiButtonStyle style, float min_width, float min_height,
                     std::string_view accessible_label) {
  const TextHandle& handle = ui.text_handle(text, rtl, ui.style().font(TextStyle::Button));
  const Vec2 text_size{handle.width(), handle.height()};
  const Vec2 size = bidi_button_size(text_size, ui.style().spacing, min_width, min_height);
  const Response response = ui.allocate(text, size, Sense::Click);
  if (ui.is_visible(response.rect)) {
    const InteractionState state =
        interaction_state(response.hovered, response.held, response.focused, response.clicked);
    // In a menu a plain button is an entry: no frame until the pointer is on it, its text at the
    // start edge of the bar it spans.
    const bool entry = ui.in_menu() && style == BidiButtonStyle::Standard;
    // Only the look is swapped: the record below still names the style the caller gave and keeps
    // its role.
    const BidiButtonLook look =
        bidi_button_look(ui.visuals(), entry ? BidiButtonStyle::Quiet : style, state, response.hovered, response.held);
    // The expansion changes what is painted, not the space reserved above, so neighbours don't
    // move when the state changes.
    const Rect painted = response.rect.expand(look.expansion);
    if (look.fill) ui.fill_rect(painted, *look.fill, look.corner_radius);
    if (look.outline) ui.stroke_rect(painted, *look.outline, look.corner_radius);
    Rect text_rect = Rect::from_centre_size(response.rect.centre(), text_size);
    // Wider than the size asked for means that the menu has stretched the entry, and centred text
    // would leave the start edge.
    if (entry && response.rect.width() > size.x) {
      // A text 60 wide in a size of 76 gives an inset of 8. In a bar from 0 to 200 the text starts
      // at 8, or right to left at 200 - 8 - 60 = 132.
      const float inset = (size.x - text_size.x) / 2;
      const float left = rtl ? response.rect.right - inset - text_size.x : response.rect.left + inset;
      text_rect = Rect::from_min_size({left, text_rect.top}, text_size);
    }
    // The rectangle is exactly as wide as the text, so centring shifts nothing; the place was
    // settled above.
    ui.paint_text(handle, text_rect, BidiAlign::Center, look.text);
  }
  WidgetRecord record;
  // The id changes with the text, so a caller whose text follows the language or a count wraps the
  // call in a fixed key, as the toolbar does.
  record.id = std::string(text);
  record.text = std::string(text);
  record.label = std::string(accessible_label);
  record.role = reports_as_button(style) ? WidgetRole::Button : WidgetRole::SelectableItem;
  record.selected = style == BidiButtonStyle::Selected;
  record.enabled = ui.enabled();
  record.tone = std::string(bidi_button_style_name(style));
  ui.record(response, std::move(record));
  if (ui.enabled()) ui.pointing_hand(response);
  return response;
}

}  // namespace tolvane::ui
