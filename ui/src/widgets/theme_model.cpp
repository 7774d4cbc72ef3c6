/*
 * Maps a palette onto the toolkit's visuals and sets the spacing and fonts that are the same for
 * every palette. build_visuals returns a new value, while apply_style_metrics edits spacing and
 * text styles in place, so neither undoes the other.
 */
#include <string>

#include "ui/text/font_families.h"
#include "ui/widgets/theme.h"

namespace tolvane::ui {

namespace {

bidi::FontId font(float size, std::string_view family) { return {size, std::string(family)}; }

}  // namespace

Visuals build_visuals(const Palette& p) {
  // Starting from the toolkit's defaults for the same brightness means that fields not set below
  // keep those values.
  Visuals v = default_visuals(p.dark);
  v.override_text_colour = p.text_strong;
  v.text_edit_bg = p.sunken;
  v.noninteractive = widget_visuals(p.background, {1.0f, p.hairline}, {1.0f, p.text_muted});
  v.inactive = widget_visuals(p.background, {1.0f, p.hairline}, {1.0f, p.text_strong});
  v.hovered = widget_visuals(p.sunken, {1.0f, p.border}, {1.0f, p.contrast});
  // Pressed and open widgets copy the hovered look, so these lines must come after it is set.
  v.active = v.hovered;
  v.open = v.hovered;
  v.selection = {p.accent, {1.0f, kWhite}};
  v.hyperlink = p.accent_strong;
  v.faint_bg = p.sunken;
  v.extreme_bg = p.sunken;
  v.code_bg = p.sunken;
  v.warn_fg = p.warning;
  v.error_fg = p.danger;
  v.window_fill = p.background;
  v.panel_fill = p.background;
  v.window_stroke = {1.0f, p.border};
  v.window_corner_radius = 0.0f;
  v.menu_corner_radius = 0.0f;
  // The shadow is black with an alpha out of 255: 140 is about 55 percent on dark palettes and 36
  // about 14 percent on light ones.
  const Shadow shadow{{0.0f, 8.0f}, 24.0f, 0.0f, premultiplied(0, p.dark ? 140 : 36)};
  v.window_shadow = shadow;
  v.popup_shadow = shadow;
  return v;
}

void apply_style_metrics(Style& style) {
  style.spacing.item_spacing = {8.0f, 6.0f};
  style.spacing.button_padding = {12.0f, 6.0f};
  // This sets the height alone; the width keeps the value the style already had.
  style.spacing.interaction_size.y = 34.0f;
  style.spacing.window_margin = 4.0f;
  style.spacing.menu_margin = 4.0f;
  style.spacing.icon_spacing = 10.0f;
  // The assignment replaces the whole set, so a text style left out here would lose its entry.
  style.text_styles = {{TextStyle::Small, font(12.0f, kProportionalFamily)},
                       {TextStyle::Body, font(14.0f, kProportionalFamily)},
                       {TextStyle::Monospace, font(13.0f, kMonospaceFamily)},
                       {TextStyle::Button, font(13.5f, "medium")},
                       {TextStyle::Heading, font(24.0f, "display")}};
}

}  // namespace tolvane::ui
