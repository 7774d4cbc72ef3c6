/*
 * Supplies the default light or dark look and the look-ups that pick fonts and visuals out of a
 * style. The bool that resolve_dark_theme settles on is the kind default_style takes; it passes it
 * to default_visuals for the colours, then adds the font table. For a widget, interaction_state
 * reduces its flags to one state, and state_visuals maps that state to a set of visuals. Nothing
 * here keeps state between calls.
 */
#include <string>

#include "ui/text/font_families.h"
#include "ui/toolkit/style.h"

namespace tolvane::ui {

WidgetVisuals widget_visuals(Colour fill, Stroke outline, Stroke foreground) {
  WidgetVisuals visuals;
  visuals.bg_fill = fill;
  visuals.weak_bg_fill = fill;
  visuals.bg_stroke = outline;
  visuals.fg_stroke = foreground;
  visuals.corner_radius = 0.0f;
  visuals.expansion = 0.0f;
  return visuals;
}

// An explicit weak_text_colour wins; without one the colour is derived on each call, so it follows
// later changes to the text colour or the factor.
Colour Visuals::weak_text() const { return weak_text_colour.value_or(scale_colour(text_colour(), weak_text_factor)); }

// Falls back in two steps: a table without Small gives its Body font, and one without Body as well
// gives 14 point proportional, so an empty table still yields a font.
bidi::FontId Style::font(TextStyle text_style) const {
  if (const auto found = text_styles.find(text_style); found != text_styles.end()) return found->second;
  if (const auto body = text_styles.find(TextStyle::Body); body != text_styles.end()) return body->second;
  return {14.0f, std::string(kProportionalFamily)};
}

Visuals default_visuals(bool dark) {
  // Neutral greys with rounded corners: what the toolkit shows before the program styles it.
  Visuals v;
  v.dark = dark;
  const Colour window = dark ? opaque(0x1b1b1b) : opaque(0xf8f8f8);
  const Colour text = dark ? opaque(0xdcdcdc) : opaque(0x3c3c3c);
  const Colour widget = dark ? opaque(0x3c3c3c) : opaque(0xe6e6e6);
  const Colour hover = dark ? opaque(0x464646) : opaque(0xdcdcdc);
  const Colour edge = dark ? opaque(0x3c3c3c) : opaque(0xbebebe);
  v.noninteractive = widget_visuals(window, {1.0f, edge}, {1.0f, text});
  v.inactive = widget_visuals(widget, {0.0f, kTransparentColour}, {1.0f, text});
  v.hovered = widget_visuals(hover, {1.0f, edge}, {1.5f, dark ? opaque(0xf0f0f0) : opaque(0x000000)});
  v.active = widget_visuals(hover, {1.0f, kWhite}, {2.0f, dark ? kWhite : opaque(0x000000)});
  v.open = widget_visuals(widget, {1.0f, edge}, {1.0f, text});
  // Must come after the five assignments above, since widget_visuals sets radius and expansion to
  // zero; the same holds for the expansions below.
  for (WidgetVisuals* state : {&v.noninteractive, &v.inactive, &v.hovered, &v.active, &v.open})
    state->corner_radius = 2.0f;
  v.hovered.expansion = 1.0f;
  v.active.expansion = 1.0f;
  v.selection = {dark ? opaque(0x005c80) : opaque(0x90d1ff), {1.0f, dark ? opaque(0xc0deff) : opaque(0x00538b)}};
  v.hyperlink = dark ? opaque(0x5aaaff) : opaque(0x009bff);
  v.faint_bg = dark ? opaque(0x202020) : opaque(0xf0f0f0);
  v.extreme_bg = dark ? opaque(0x0a0a0a) : opaque(0xffffff);
  v.code_bg = dark ? opaque(0x404040) : opaque(0xe6e6e6);
  // A copy: changing extreme_bg later does not change this.
  v.text_edit_bg = v.extreme_bg;
  v.warn_fg = dark ? opaque(0xff8f00) : opaque(0xff6400);
  v.error_fg = dark ? opaque(0xff0000) : opaque(0xff0000);
  v.window_fill = window;
  v.panel_fill = window;
  v.window_stroke = {1.0f, edge};
  v.window_shadow = {{10.0f, 20.0f}, 15.0f, 0.0f, premultiplied(0, dark ? 96 : 25)};
  v.popup_shadow = {{6.0f, 10.0f}, 8.0f, 0.0f, premultiplied(0, dark ? 96 : 25)};
  return v;
}

Style default_style(bool dark) {
  Style style;
  style.visuals = default_visuals(dark);
  const std::string proportional(kProportionalFamily);
  style.text_styles = {{TextStyle::Small, {9.0f, proportional}},
                       {TextStyle::Body, {12.5f, proportional}},
                       {TextStyle::Monospace, {12.0f, std::string(kMonospaceFamily)}},
                       {TextStyle::Button, {12.5f, proportional}},
                       {TextStyle::Heading, {18.0f, proportional}}};
  return style;
}

// An explicit preference ignores the system. Under System, a reported false still beats a fallback
// of true; the fallback counts only when system_dark is empty.
bool resolve_dark_theme(ThemePreference preference, std::optional<bool> system_dark, bool fallback_dark) {
  switch (preference) {
    case ThemePreference::Dark:
      return true;
    case ThemePreference::Light:
      return false;
    case ThemePreference::System:
      break;
  }
  return system_dark.value_or(fallback_dark);
}

// Active is tested first, so a widget both hovered and held is Active, and keyboard focus alone is
// enough.
InteractionState interaction_state(bool hovered, bool held, bool focused, bool clicked) {
  if (held || focused || clicked) return InteractionState::Active;
  if (hovered) return InteractionState::Hovered;
  return InteractionState::Inactive;
}

// The result refers into `visuals`, so it must not outlive it. The noninteractive and open sets
// are never returned here.
const WidgetVisuals& state_visuals(const Visuals& visuals, InteractionState state) {
  switch (state) {
    case InteractionState::Active:
      return visuals.active;
    case InteractionState::Hovered:
      return visuals.hovered;
    case InteractionState::Inactive:
      break;
  }
  return visuals.inactive;
}

}  // namespace tolvane::ui
