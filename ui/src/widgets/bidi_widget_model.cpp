/*
 * Holds the rules for the size, colours and reported names of labels and buttons, apart from any
 * drawing. Sizes are worked out from a text already laid out, so the caller measures first and
 * reserves space afterwards. A button's look starts from the theme's visuals for its interaction
 * state, and the style then decides which of those colours are used and which are replaced.
 */
#include "ui/widgets/bidi_widget_model.h"

#include <algorithm>

namespace tolvane::ui {

namespace {

constexpr Colour kAccentFill = opaque(0x0284c7);
constexpr Colour kAccentHovered = opaque(0x0e9adf);

}  // namespace

std::string_view bidi_tone_name(BidiTone tone) {
  switch (tone) {
    case BidiTone::Strong:
      return "strong";
    case BidiTone::Weak:
      return "weak";
    case BidiTone::Normal:
      // Falls to the return below, which also answers for a value outside the enum. With no
      // default case, a compiler that checks switches can point out a tone added later.
      break;
  }
  return "normal";
}

std::string_view bidi_button_style_name(BidiButtonStyle style) {
  switch (style) {
    case BidiButtonStyle::Selected:
      return "selected";
    case BidiButtonStyle::Standard:
      return "standard";
    case BidiButtonStyle::Accent:
      return "accent";
    case BidiButtonStyle::QuietAlt:
      return "quiet-alt";
    case BidiButtonStyle::Quiet:
      break;
  }
  return "quiet";
}

Colour tone_colour(const Visuals& visuals, BidiTone tone) {
  switch (tone) {
    case BidiTone::Strong:
      return visuals.active.fg_stroke.colour;
    case BidiTone::Weak:
      return visuals.weak_text();
    case BidiTone::Normal:
      break;
  }
  return visuals.text_colour();
}

// A space shrunk to nothing still gives the minimum, so a label may then be wider than the space
// it is in.
float label_wrap_width(float available_width) { return std::max(available_width, kMinLabelWrapWidth); }

// A centred label takes the whole wrap width, to have room to be centred in. A text 120 wide with
// a wrap width of 300 gives 300 when centred and 120 otherwise.
Vec2 bidi_label_size(Vec2 layout_size, float wrap_width, BidiAlign align) {
  const float width = align == BidiAlign::Center ? wrap_width : std::min(layout_size.x, wrap_width);
  return {width, layout_size.y};
}

Vec2 bidi_button_size(Vec2 layout_size, const Spacing& spacing, float min_width, float min_height) {
  // A text 40 wide with a padding of 8 makes 56; a minimum of 28 changes nothing, while one of 80
  // gives 80.
  const float width = std::max({layout_size.x + 2 * spacing.button_padding.x, min_width, 0.0f});
  const float height = std::max({layout_size.y + 2 * spacing.button_padding.y, min_height, spacing.interaction_size.y});
  return {width, height};
}

BidiButtonLook bidi_button_look(const Visuals& visuals, BidiButtonStyle style, InteractionState state, bool hovered,
                                bool pressed) {
  const WidgetVisuals& wv = state_visuals(visuals, state);
  BidiButtonLook look;
  look.corner_radius = wv.corner_radius;
  look.expansion = wv.expansion;
  switch (style) {
    case BidiButtonStyle::Quiet:
    case BidiButtonStyle::QuietAlt:
      // Without the pointer on it a quiet button gets no fill or outline, even if its state, such
      // as focus, has them to offer.
      if (hovered) {
        look.fill = wv.bg_fill;
        look.outline = wv.bg_stroke;
      }
      look.text = wv.fg_stroke.colour;
      break;
    case BidiButtonStyle::Selected:
      // The fill and text mark the selection whatever the state; the state still decides the
      // outline, corners and expansion.
      look.fill = visuals.selection.bg_fill;
      look.outline = wv.bg_stroke;
      look.text = visuals.selection.stroke.colour;
      break;
    case BidiButtonStyle::Standard:
      look.fill = wv.bg_fill;
      look.outline = wv.bg_stroke;
      look.text = wv.fg_stroke.colour;
      break;
    case BidiButtonStyle::Accent:
      // Pressed wins over hovered.
      look.fill = pressed ? premultiply(0x02, 0x70, 0xa9, 0xd9) : hovered ? kAccentHovered : kAccentFill;
      look.text = kWhite;
      break;
  }
  return look;
}

// The other styles, Selected and the two quiet ones, are recorded by bidi_button as selectable
// items.
bool reports_as_button(BidiButtonStyle style) {
  return style == BidiButtonStyle::Standard || style == BidiButtonStyle::Accent;
}

}  // namespace tolvane::ui
