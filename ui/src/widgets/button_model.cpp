/*
 * Gives the sizes, colours and shapes of the text, glyph, link and header buttons as plain values
 * for the drawing code. Looks are chosen from the palette and from flags such as hovered, enabled,
 * busy or active; an unset fill or outline means that there is none to draw. Sizes and shapes are
 * worked out from a text size, a centre or the button's rectangle, and nothing is kept between
 * calls.
 */
#include "ui/widgets/button_model.h"

#include <algorithm>

namespace tolvane::ui {

namespace {

// Hovered filled and danger buttons darken (or, on the dark theme's white, dim) to this strength.
constexpr float kHoverFactor = 0.8f;
constexpr float kDisabledFactor = 0.5f;
// Added to a label's width to size the button and taken off again to find the label's room, so
// both must use this one value.
constexpr float kTextButtonExtraWidth = 32.0f;
// What a link's label ends with: a space and the north-east arrow.
constexpr std::string_view kLinkArrow = " \u2197";

}  // namespace

std::string_view button_kind_name(ButtonKind kind) {
  switch (kind) {
    case ButtonKind::Outlined:
      return "outlined";
    case ButtonKind::Danger:
      return "danger";
    case ButtonKind::Filled:
      break;
  }
  return "filled";
}

ButtonLook text_button_look(const Palette& p, ButtonKind kind, bool hovered, bool enabled) {
  // A disabled button doesn't react to the pointer; it is dimmed once, further down.
  const float f = hovered && enabled ? kHoverFactor : 1.0f;
  ButtonLook look;
  switch (kind) {
    case ButtonKind::Filled:
      look = {scale_colour(p.inverse, f), std::nullopt, p.on_inverse};
      break;
    case ButtonKind::Outlined:
      if (hovered && enabled) {
        look = {p.inverse, std::nullopt, p.on_inverse};
      } else {
        look = {p.background, Stroke{1.0f, p.border}, p.text_strong};
      }
      break;
    case ButtonKind::Danger:
      look = {scale_colour(p.danger, f), std::nullopt, kWhite};
      break;
  }
  if (!enabled) {
    // Relies on each case above having set a fill; a new kind without one must not reach this
    // dereference.
    look.fill = scale_colour(*look.fill, kDisabledFactor);
    if (look.outline) look.outline->colour = scale_colour(look.outline->colour, kDisabledFactor);
    look.label = scale_colour(look.label, kDisabledFactor);
  }
  return look;
}

Vec2 text_button_size(float label_width, float min_width) {
  return {std::max(label_width + kTextButtonExtraWidth, min_width), kButtonHeight};
}

// The reverse of text_button_size: a button of 200 leaves 168, and a label of 168 makes 200 again.
// A width under 32 leaves 0, not a negative room.
float text_button_label_room(float max_width) { return std::max(0.0f, max_width - kTextButtonExtraWidth); }

ButtonLook glyph_button_look(const Palette& p, bool hovered) {
  if (hovered) return {p.inverse, std::nullopt, p.on_inverse};
  return {std::nullopt, Stroke{1.0f, p.hairline}, p.text_muted};
}

GlyphShape glyph_shape(GlyphKind glyph, Vec2 c) {
  GlyphShape shape;
  switch (glyph) {
    case GlyphKind::Cross:
      shape.segments = {{{c.x - 4.5f, c.y - 4.5f}, {c.x + 4.5f, c.y + 4.5f}},
                        {{c.x - 4.5f, c.y + 4.5f}, {c.x + 4.5f, c.y - 4.5f}}};
      shape.stroke_width = 1.5f;
      break;
    case GlyphKind::Pause:
      // Two bars 2.5 wide and 10 high. Around c.x = 10 they span 5.75 to 8.25 and 11.75 to 14.25,
      // which leaves a gap of 3.5.
      for (const float dx : {-3.0f, 3.0f})
        shape.bars.push_back({c.x + dx - 1.25f, c.y - 5.0f, c.x + dx + 1.25f, c.y + 5.0f});
      break;
  }
  return shape;
}

std::string link_label(std::string_view text) { return std::string(text).append(kLinkArrow); }

// Undoes link_label and tells a link from other text by its ending. A label that is just the
// ending gives an empty text, not nullopt. The result points into `label`, so it must not outlive
// the characters there.
std::optional<std::string_view> link_label_text(std::string_view label) {
  if (!label.ends_with(kLinkArrow)) return std::nullopt;
  return label.substr(0, label.size() - kLinkArrow.size());
}

Colour link_colour(const Palette& p, bool hovered) { return hovered ? p.contrast : p.text_muted; }

ButtonLook header_icon_button_look(const Palette& p, bool hovered, bool busy) {
  ButtonLook look;
  // While busy, the button keeps its resting look even under the pointer.
  const bool lit = hovered && !busy;
  if (lit) look.fill = p.inverse;
  look.label = lit ? p.on_inverse : p.text_muted;
  return look;
}

GlyphShape::Segment header_icon_separator(const Rect& button) {
  // Half a unit in, so that a line one unit wide lies within the button instead of straddling its
  // left edge.
  return {{button.left + 0.5f, button.top}, {button.left + 0.5f, button.bottom}};
}

Rect header_icon_spinner_rect(const Rect& button) { return Rect::from_centre_size(button.centre(), {16.0f, 16.0f}); }

Vec2 header_text_button_size(Vec2 text_size, float height) { return {text_size.x + 20.0f, height}; }

// Stays inside the button made by header_text_button_size: a text 60 wide gives a button of 80 and
// a highlight of 72, with 4 free at each side.
Rect header_text_highlight(const Rect& button, Vec2 text_size) {
  return Rect::from_centre_size(button.centre(), {text_size.x + 12.0f, text_size.y + 6.0f});
}

ButtonLook header_text_button_look(const Palette& p, bool hovered, bool active) {
  ButtonLook look;
  // An active button looks the same as a hovered one, so it stays lit when the pointer leaves.
  const bool lit = hovered || active;
  if (lit) look.fill = p.inverse;
  look.label = lit ? p.on_inverse : p.text_muted;
  return look;
}

}  // namespace tolvane::ui
