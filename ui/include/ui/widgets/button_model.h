#pragma once
// What the program's own buttons look like in each state and how large they are: square-cornered,
// fixed-height, in Palette colours. The drawing lives in buttons.h.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/toolkit/geometry.h"
#include "ui/widgets/palette.h"
#include "ui/widgets/theme.h"

namespace tolvane::ui {

enum class ButtonKind : std::uint8_t { Filled = 0, Outlined = 1, Danger = 2 };
enum class GlyphKind : std::uint8_t { Pause = 0, Cross = 1 };

// "filled", "outlined", "danger": the tone the widget log records.
std::string_view button_kind_name(ButtonKind kind);

inline constexpr float kButtonHeight = 34.0f;
// The smaller buttons of toolbars, pages and the repository forms.
inline constexpr float kCompactButtonHeight = 28.0f;
inline constexpr float kGlyphButtonSize = 34.0f;

struct ButtonLook {
  std::optional<Colour> fill;         // none: nothing painted
  std::optional<Stroke> outline;      // inside the rectangle
  Colour label = kTransparentColour;  // text or glyph colour
};

// A text button's colours; a disabled one is at half strength in every channel.
ButtonLook text_button_look(const Palette& palette, ButtonKind kind, bool hovered, bool enabled);

// Label width plus 32, or the minimum width when larger; always BUTTON_HEIGHT high.
Vec2 text_button_size(float label_width, float min_width);
// The widest label a text button at most `max_width` wide holds: the width less the label's margins.
float text_button_label_room(float max_width);

ButtonLook glyph_button_look(const Palette& palette, bool hovered);

// The strokes and bars a glyph button draws around its centre.
struct GlyphShape {
  struct Segment {
    Vec2 from;
    Vec2 to;
  };
  std::vector<Segment> segments;
  float stroke_width = 0.0f;
  std::vector<Rect> bars;  // filled
};
GlyphShape glyph_shape(GlyphKind glyph, Vec2 centre);

// The text followed by " ↗".
std::string link_label(std::string_view text);
// The text of a label that link_label made (the label without its arrow); none for any other.
std::optional<std::string_view> link_label_text(std::string_view label);
Colour link_colour(const Palette& palette, bool hovered);

// Fill only while hovered and not busy; the glyph in on_inverse while so, else text_muted.
ButtonLook header_icon_button_look(const Palette& palette, bool hovered, bool busy);
// The 1 pt hairline every header icon button draws down its left edge.
GlyphShape::Segment header_icon_separator(const Rect& button);
// The busy spinner's square: 16 x 16, centred.
Rect header_icon_spinner_rect(const Rect& button);

// The text plus 20 wide, `height` high.
Vec2 header_text_button_size(Vec2 text_size, float height);
// The highlight painted while hovered or active: the text plus 12 x 6, centred on the button.
Rect header_text_highlight(const Rect& button, Vec2 text_size);
ButtonLook header_text_button_look(const Palette& palette, bool hovered, bool active);

}  // namespace tolvane::ui
