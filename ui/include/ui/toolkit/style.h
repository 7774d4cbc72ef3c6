#pragma once
// The toolkit's two styles (dark and light) as plain records: the visuals of each widget state,
// the spacing and the five text styles, the toolkit's own defaults, and how the theme preference
// picks one. The program's look (ui/widgets/theme.h) is built on these.

#include <cstdint>
#include <map>
#include <optional>

#include "bidi/text_engine_seam.h"
#include "ui/graphics/colour.h"
#include "ui/toolkit/geometry.h"

namespace tolvane::ui {

// Which style the toolkit shows; the values are those of the settings' theme choice.
enum class ThemePreference : std::uint8_t { System = 0, Dark = 1, Light = 2 };

struct Stroke {
  float width = 0.0f;
  Colour colour = kTransparentColour;
  friend bool operator==(const Stroke&, const Stroke&) = default;
};

// A drop shadow: the rectangle moved by `offset`, grown by `spread`, faded out over `blur` points.
struct Shadow {
  Vec2 offset;
  float blur = 0.0f;
  float spread = 0.0f;
  Colour colour = kTransparentColour;
  friend bool operator==(const Shadow&, const Shadow&) = default;
};

// How widgets look in one interaction state.
struct WidgetVisuals {
  Colour bg_fill = kTransparentColour;
  Colour weak_bg_fill = kTransparentColour;
  Stroke bg_stroke;  // outline
  Stroke fg_stroke;  // text and glyphs
  float corner_radius = 0.0f;
  float expansion = 0.0f;  // grown by this on every side when painted
  friend bool operator==(const WidgetVisuals&, const WidgetVisuals&) = default;
};

struct Selection {
  Colour bg_fill = kTransparentColour;
  Stroke stroke;
};

struct Visuals {
  bool dark = true;
  std::optional<Colour> override_text_colour;  // all plain text when set
  std::optional<Colour> weak_text_colour;      // else the text colour times weak_text_factor
  float weak_text_factor = 0.6f;
  Colour text_edit_bg = kTransparentColour;
  WidgetVisuals noninteractive;  // frames, separators, labels
  WidgetVisuals inactive;
  WidgetVisuals hovered;
  WidgetVisuals active;  // pressed
  WidgetVisuals open;    // open menus and combo boxes
  Selection selection;
  Colour hyperlink = kTransparentColour;
  Colour faint_bg = kTransparentColour;    // striped rows
  Colour extreme_bg = kTransparentColour;  // text fields, scroll tracks
  Colour code_bg = kTransparentColour;
  Colour warn_fg = kTransparentColour;
  Colour error_fg = kTransparentColour;
  Colour window_fill = kTransparentColour;
  Colour panel_fill = kTransparentColour;
  Stroke window_stroke;
  float window_corner_radius = 6.0f;
  float menu_corner_radius = 6.0f;
  Shadow window_shadow;
  Shadow popup_shadow;
  float disabled_alpha = 0.5f;  // opacity of everything inside a disabled scope

  // The colour of plain text: the override, else the non-interactive foreground.
  Colour text_colour() const { return override_text_colour.value_or(noninteractive.fg_stroke.colour); }
  Colour weak_text() const;
};

enum class TextStyle : std::uint8_t { Small, Body, Monospace, Button, Heading };

struct Spacing {
  Vec2 item_spacing{8.0f, 3.0f};
  Vec2 button_padding{4.0f, 1.0f};
  Vec2 interaction_size{40.0f, 18.0f};
  float window_margin = 6.0f;
  float menu_margin = 6.0f;
  float icon_spacing = 4.0f;
};

struct Style {
  Visuals visuals;
  Spacing spacing;
  std::map<TextStyle, bidi::FontId> text_styles;

  // The font of a text style; the body font when the table lacks it.
  bidi::FontId font(TextStyle text_style) const;
};

// One state's visuals: `fill` as both fills, the outline and the foreground, square corners and no
// expansion.
WidgetVisuals widget_visuals(Colour fill, Stroke outline, Stroke foreground);

// The toolkit's own visuals and style for a theme, before the program's changes.
Visuals default_visuals(bool dark);
Style default_style(bool dark);

// Dark or light for a preference: System follows `system_dark` when the platform reported one,
// else `fallback_dark`.
bool resolve_dark_theme(ThemePreference preference, std::optional<bool> system_dark, bool fallback_dark);

// Which of the style's widget visuals a widget takes.
enum class InteractionState : std::uint8_t { Inactive, Hovered, Active };

// Active while held, focused or clicked this frame; else hovered while the pointer is over it.
InteractionState interaction_state(bool hovered, bool held, bool focused, bool clicked);
const WidgetVisuals& state_visuals(const Visuals& visuals, InteractionState state);

}  // namespace tolvane::ui
