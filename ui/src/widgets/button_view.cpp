/*
 * Sizes, paints and records the interface's painted buttons and links. The widgets share one path:
 * settle a size, claim a rectangle and its response from the Ui, paint only if that rectangle is
 * visible, then hand over a WidgetRecord and, where it applies, set hover text and the hand
 * cursor. Text buttons and links draw their words through ButtonLabel, whose layout takes a text
 * handle, so widths needed beforehand are measured by a second path that takes none. Those two
 * paths have to agree, or a label is fitted to the wrong width.
 */
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "line_text.h"
#include "ui/i18n/translation_catalog.h"
#include "ui/text/text_engine.h"
#include "ui/toolkit/gui.h"
#include "ui/widgets/buttons.h"
#include "ui/widgets/text.h"
#include "ui/widgets/text_fit_model.h"
#include "ui/widgets/visuals.h"

namespace tolvane::ui {

namespace {

Galley format_galley(Gui& gui, std::string_view text, const TextFormat& format, Colour colour) {
  return text_galley(gui, text, format.font.size, format.font.family, format.letter_spacing, colour);
}

// The outline goes on after the fill so that the fill cannot cover it; a look may have either,
// both or neither.
void paint_look(Ui& ui, const Rect& rect, const ButtonLook& look) {
  if (look.fill) ui.fill_rect(rect, *look.fill);
  if (look.outline) ui.stroke_rect(rect, *look.outline);
}

void paint_centred(Ui& ui, const Rect& rect, const Galley& galley, Colour colour) {
  // A galley may come without a block, so the pointer is tested before its text is read.
  if (!galley.block || galley.block->text.empty()) return;
  ui.paint_text(rect.centre() - galley.size() * 0.5f, *galley.block, colour);
}

// A button's or a link's label. A link label keeps its arrow at its text's end: after the text,
// or at its left in the Arabic interface, where the text reads right to left (its Arabic words in
// visual order). Any other label stays one block.
struct ButtonLabel {
  LineText text;
  Galley arrow;  // the arrow and its space, painted at the text's left; only right to left

  // Widths add up and the taller part sets the height: an arrow of 14 by 16 beside a text of 60 by
  // 18 gives 74 by 18. Without an arrow block the text's size is the whole size.
  Vec2 size() const {
    const Vec2 t = text.size();
    const Vec2 a = arrow.block ? arrow.size() : Vec2{};
    return {a.x + t.x, std::max(a.y, t.y)};
  }
  // Each part is centred in the common height. With the sizes 14 by 16 and 60 by 18, the arrow is
  // painted 1 below the top and the text 14 to the right, at the top.
  void paint(Ui& ui, Vec2 top_left, Colour colour) const {
    const float height = size().y;
    float x = top_left.x;
    if (arrow.block) {
      ui.paint_text({x, top_left.y + (height - arrow.size().y) / 2}, *arrow.block, colour);
      x += arrow.size().x;
    }
    text.paint(ui, {x, top_left.y + (height - text.size().y) / 2}, colour);
  }
};

bool interface_rtl() { return current_language().code == "ar"; }

// The label of a button that paints it: its text takes the area's next text handle. Arabic text
// is laid out right to left in the Arabic interface, its words in visual order.
ButtonLabel button_label(Ui& ui, std::string_view label, const TextFormat& format) {
  const std::optional<std::string_view> text = link_label_text(label);
  // Only a link label in the Arabic interface is split. In other cases the arrow, if there is one,
  // stays inside the single line of text and the arrow galley is left empty.
  if (!text || !interface_rtl()) return {line_text(ui, label, format.font, format.letter_spacing, interface_rtl()), {}};
  return {line_text(ui, *text, format.font, format.letter_spacing, true),
          format_galley(ui.gui(), "\u2197 ", format, kWhite)};
}

// The width button_label's label takes, measured without a handle.
float button_label_width(Ui& ui, std::string_view label, const TextFormat& format) {
  const std::optional<std::string_view> text = link_label_text(label);
  if (!text || !interface_rtl()) return line_extent(ui, label, format.font, format.letter_spacing, interface_rtl()).x;
  return format_galley(ui.gui(), "\u2197 ", format, kWhite).size().x +
         line_extent(ui, *text, format.font, format.letter_spacing, true).x;
}

// Copies the views into strings that the record owns. The role is Button unless the caller changes
// it afterwards, as link_button does.
WidgetRecord button_record(std::string_view id, std::string_view text, std::string_view label, bool enabled,
                           std::string_view tone) {
  WidgetRecord record;
  record.id = std::string(id);
  record.text = std::string(text);
  record.label = std::string(label);
  record.role = WidgetRole::Button;
  record.enabled = enabled;
  record.tone = std::string(tone);
  return record;
}

}  // namespace

Response text_button(Ui& ui, std::string_view label, ButtonKind kind, float min_width, float max_width,
                     std::string_view whole) {
  const Palette& palette = palette_for(current_theme_is_dark(ui.gui()));
  const TextFormat format = button_label_format();
  // A label too long for the widest button is cut with "…" and read whole in its hover text.
  const float room = text_button_label_room(max_width);
  // With no width limit the label is taken as it is and the fitting is skipped. Otherwise the
  // callback measures candidate texts, and it uses button_label_width because button_label would
  // take a text handle at each call.
  const std::string shown_text =
      std::isinf(max_width) ? std::string(label) : fit_keeping_whole(label, whole, room, [&](std::string_view text) {
        return button_label_width(ui, text, format);
      });
  const bool cut = shown_text != label;
  const ButtonLabel shown = button_label(ui, shown_text, format);
  Vec2 size = text_button_size(shown.size().x, min_width);
  // The limit gives way to a label that is still wider than it. If text_button_size gives 140 for
  // a label of 120 and max_width is 100, the button becomes min(140, max(100, 120)) = 120, so the
  // label is never wider than its button.
  size.x = std::min(size.x, std::max(max_width, shown.size().x));
  // Known by the full label, not the shortened one, so a change in the room available does not
  // change the button's identity.
  const Response response = ui.allocate(label, size, Sense::Click);
  const bool enabled = ui.enabled();
  const ButtonLook look = text_button_look(palette, kind, response.hovered, enabled);
  if (ui.is_visible(response.rect)) {
    paint_look(ui, response.rect, look);
    shown.paint(ui, response.rect.centre() - shown.size() * 0.5f, look.label);
  }
  // The record keeps both forms: the text as shown, perhaps cut, and the full label.
  ui.record(response, button_record(label, shown_text, label, enabled, button_kind_name(kind)));
  if (cut) {
    // A greyed-out state label takes no pointer, yet its whole text must still be readable.
    Response pointed = response;
    pointed.hovered = response.hovered || ui.pointer_over(response.rect);
    ui.hover_text(pointed, label, interface_rtl());
  }
  if (enabled) ui.pointing_hand(response);
  return response;
}

// The width text_button would take for this label without an upper limit. It takes no text handle,
// so it can be asked for ahead of drawing without shifting the handles of the widgets that follow.
float text_button_width(Ui& ui, std::string_view label, float min_width) {
  return text_button_size(button_label_width(ui, label, button_label_format()), min_width).x;
}

// The glyph is drawn from line segments and bars, not from a font, so the record's text is empty
// and the hover text serves as both id and label.
Response glyph_button(Ui& ui, GlyphKind glyph, std::string_view hover_text) {
  const Palette& palette = palette_for(current_theme_is_dark(ui.gui()));
  const Response response = ui.allocate(hover_text, {kGlyphButtonSize, kGlyphButtonSize}, Sense::Click);
  if (ui.is_visible(response.rect)) {
    const ButtonLook look = glyph_button_look(palette, response.hovered);
    paint_look(ui, response.rect, look);
    const GlyphShape shape = glyph_shape(glyph, response.rect.centre());
    for (const auto& segment : shape.segments) ui.line(segment.from, segment.to, {shape.stroke_width, look.label});
    for (const Rect& bar : shape.bars) ui.fill_rect(bar, look.label);
  }
  ui.record(response,
            button_record(hover_text, "", hover_text, ui.enabled(), glyph == GlyphKind::Pause ? "pause" : "cross"));
  ui.hover_text(response, hover_text);
  ui.pointing_hand(response);
  return response;
}

// The widget is known by the bare text, while the label made by link_label is what is shown and
// measured. The clickable area is just the label's size, with no padding.
Response link_button(Ui& ui, std::string_view text, std::string_view url) {
  const Palette& palette = palette_for(current_theme_is_dark(ui.gui()));
  const std::string label = link_label(text);
  const ButtonLabel shown = button_label(ui, label, caption_format());
  const Response response = ui.allocate(text, shown.size(), Sense::Click);
  if (ui.is_visible(response.rect)) {
    shown.paint(ui, {response.rect.left, response.rect.centre().y - shown.size().y / 2},
                link_colour(palette, response.hovered));
  }
  // button_record fills in the common fields; the role has to be changed before the record is
  // moved away.
  WidgetRecord record = button_record(text, label, text, ui.enabled(), "link");
  record.role = WidgetRole::Link;
  ui.record(response, std::move(record));
  ui.hover_text(response, url);
  ui.pointing_hand(response);
  if (response.clicked) ui.gui().open_url(url);
  return response;
}

Response header_icon_button(Ui& ui, std::string_view glyph, std::string_view hover_text, float size, bool busy) {
  const Palette& palette = palette_for(current_theme_is_dark(ui.gui()));
  // While busy the button senses hovering only, so it takes no click but can still show its hover
  // text. The record then says disabled, whatever the Ui's own state.
  const Response response = ui.allocate(hover_text, {size, size}, busy ? Sense::Hover : Sense::Click);
  if (ui.is_visible(response.rect)) {
    const ButtonLook look = header_icon_button_look(palette, response.hovered, busy);
    if (look.fill) ui.fill_rect(response.rect, *look.fill);
    // The separator comes after the fill, which would otherwise paint over it, and is drawn
    // whether busy or not.
    const GlyphShape::Segment edge = header_icon_separator(response.rect);
    ui.line(edge.from, edge.to, {1.0f, palette.hairline});
    if (busy) {
      ui.spinner(header_icon_spinner_rect(response.rect), palette.text_muted);
    } else {
      const TextFormat format = header_glyph_format();
      paint_centred(ui, response.rect, format_galley(ui.gui(), glyph, format, look.label), look.label);
    }
  }
  ui.record(response, button_record(hover_text, glyph, hover_text, !busy && ui.enabled(), busy ? "busy" : "icon"));
  ui.hover_text(response, hover_text);
  if (!busy) ui.pointing_hand(response);
  return response;
}

Response header_text_button(Ui& ui, std::string_view text, std::string_view hover_text, float height, bool active) {
  const Palette& palette = palette_for(current_theme_is_dark(ui.gui()));
  // The galley is laid out before the rectangle is claimed because its size decides the button's
  // width; the colour given here is replaced by the look's when it is painted.
  const Galley galley = format_galley(ui.gui(), text, caption_format(), palette.text_muted);
  const Response response = ui.allocate(text, header_text_button_size(galley.size(), height), Sense::Click);
  if (ui.is_visible(response.rect)) {
    const ButtonLook look = header_text_button_look(palette, response.hovered, active);
    // The highlight is fitted around the text's size, not spread over the whole clickable
    // rectangle.
    if (look.fill) ui.fill_rect(header_text_highlight(response.rect, galley.size()), *look.fill);
    paint_centred(ui, response.rect, galley, look.label);
  }
  WidgetRecord record = button_record(text, text, text, ui.enabled(), active ? "active" : "header");
  record.selected = active;
  ui.record(response, std::move(record));
  ui.hover_text(response, hover_text);
  ui.pointing_hand(response);
  return response;
}

// When show is false the && stops before the button is made, so nothing is laid out and the result
// is false. The fixed key keeps the button's identity apart from its translated label.
bool quit_button(Ui& ui, bool show) {
  return show && ui.keyed("quit", [&](Ui& k) {
                     return text_button(k, tr("Quit Tolvane"), ButtonKind::Outlined, 0.0f);
                   }).clicked;
}

bool primary_clicked(const Gui& gui) { return gui.primary_clicked(); }

}  // namespace tolvane::ui
