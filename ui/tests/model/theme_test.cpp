// Visuals derived from the palettes, the program's spacing and text styles, and theme resolution.

#include <gtest/gtest.h>

#include "ui/widgets/theme.h"

namespace tolvane::ui {
namespace {

// Checks three steps of the theming code: build_visuals turns a Palette into Visuals,
// apply_style_metrics writes spacing and fonts into a Style, and resolve_dark_theme picks dark or
// light. The tests build their own values and share no state beyond the constant palettes. Colours
// are mostly expected as palette members rather than literals, so a palette can be retuned without
// touching these assertions, while sizes and spacing are pinned to exact numbers.
TEST(BuildVisuals, SetsEveryNamedFieldFromThePalette) {
  for (const Palette* p : {&kLightPalette, &kDarkPalette}) {
    SCOPED_TRACE(p->dark ? "dark" : "light");
    const Visuals v = build_visuals(*p);
    EXPECT_EQ(v.dark, p->dark);
    EXPECT_EQ(v.text_colour(), p->text_strong);
    EXPECT_EQ(v.text_edit_bg, p->sunken);
    EXPECT_EQ(v.noninteractive.bg_fill, p->background);
    EXPECT_EQ(v.noninteractive.bg_stroke, (Stroke{1.0f, p->hairline}));
    EXPECT_EQ(v.noninteractive.fg_stroke, (Stroke{1.0f, p->text_muted}));
    EXPECT_EQ(v.inactive.bg_fill, p->background);
    EXPECT_EQ(v.inactive.weak_bg_fill, p->background);
    EXPECT_EQ(v.inactive.fg_stroke, (Stroke{1.0f, p->text_strong}));
    EXPECT_EQ(v.hovered.bg_fill, p->sunken);
    EXPECT_EQ(v.hovered.bg_stroke, (Stroke{1.0f, p->border}));
    EXPECT_EQ(v.hovered.fg_stroke, (Stroke{1.0f, p->contrast}));
    // Compared whole with hovered, so the hovered assertions above cover these two states as well.
    // Giving either a look of its own means listing its fields here.
    EXPECT_EQ(v.active, v.hovered);
    EXPECT_EQ(v.open, v.hovered);
    for (const WidgetVisuals* state : {&v.noninteractive, &v.inactive, &v.hovered, &v.active, &v.open}) {
      EXPECT_EQ(state->corner_radius, 0.0f);
      EXPECT_EQ(state->expansion, 0.0f) << "a hovered widget must not grow";
    }
    EXPECT_EQ(v.selection.bg_fill, p->accent);
    EXPECT_EQ(v.selection.stroke, (Stroke{1.0f, kWhite})) << "white in both themes";
    EXPECT_EQ(v.hyperlink, p->accent_strong);
    EXPECT_EQ(v.faint_bg, p->sunken);
    EXPECT_EQ(v.extreme_bg, p->sunken);
    EXPECT_EQ(v.code_bg, p->sunken);
    EXPECT_EQ(v.warn_fg, p->warning);
    EXPECT_EQ(v.error_fg, p->danger);
    EXPECT_EQ(v.window_fill, p->background);
    EXPECT_EQ(v.panel_fill, p->background);
    EXPECT_EQ(v.window_stroke, (Stroke{1.0f, p->border}));
    EXPECT_EQ(v.window_corner_radius, 0.0f);
    EXPECT_EQ(v.menu_corner_radius, 0.0f);
    // Windows and popups must get an identical shadow, with 140 for the dark palette and 36 for
    // the light one. The toast tests expect the same numbers from toast_shadow.
    const Shadow shadow{{0.0f, 8.0f}, 24.0f, 0.0f, premultiplied(0, p->dark ? 140 : 36)};
    EXPECT_EQ(v.window_shadow, shadow);
    EXPECT_EQ(v.popup_shadow, shadow);
  }
}

TEST(BuildVisuals, WeakTextIsTheTextColourScaledByTheFactor) {
  Visuals v = build_visuals(kDarkPalette);
  // Changed after build_visuals, which shows that weak_text() works out its colour at each call.
  v.weak_text_factor = 0.5f;
  EXPECT_EQ(v.weak_text(), scale_colour(kDarkPalette.text_strong, 0.5f));
  // The factor is still 0.5 here, so an explicit colour both wins over it and is returned
  // unscaled.
  v.weak_text_colour = opaque(0x123456);
  EXPECT_EQ(v.weak_text(), opaque(0x123456));
}

TEST(StyleMetrics, SpacingAndExactlyTheFiveTextStyles) {
  Style style = default_style(true);
  // Read before the metrics are applied: only the height becomes 34 and the default width has to
  // survive. Read afterwards, the width would be compared with itself.
  const float default_width = style.spacing.interaction_size.x;
  apply_style_metrics(style);
  EXPECT_EQ(style.spacing.item_spacing, (Vec2{8.0f, 6.0f}));
  EXPECT_EQ(style.spacing.button_padding, (Vec2{12.0f, 6.0f}));
  EXPECT_EQ(style.spacing.interaction_size, (Vec2{default_width, 34.0f}));
  EXPECT_EQ(style.spacing.window_margin, 4.0f);
  EXPECT_EQ(style.spacing.menu_margin, 4.0f);
  EXPECT_EQ(style.spacing.icon_spacing, 10.0f);
  ASSERT_EQ(style.text_styles.size(), 5u);
  struct Case {
    TextStyle text_style;
    float size;
    const char* family;
  };
  for (const Case& c : {Case{TextStyle::Small, 12.0f, "proportional"}, Case{TextStyle::Body, 14.0f, "proportional"},
                        Case{TextStyle::Monospace, 13.0f, "monospace"}, Case{TextStyle::Button, 13.5f, "medium"},
                        Case{TextStyle::Heading, 24.0f, "display"}}) {
    EXPECT_EQ(style.font(c.text_style).size, c.size);
    EXPECT_EQ(style.font(c.text_style).family, c.family);
  }
}

TEST(ThemeResolution, PreferenceThenSystemThenFallback) {
  struct Case {
    ThemePreference preference;
    std::optional<bool> system;
    bool fallback;
    bool dark;
  };
  // The first two rows set both the system value and the fallback against the preference, so
  // neither may override it. The next two set the fallback against the system value, and the last
  // two have no system value, which leaves the fallback to decide.
  const Case cases[] = {
      {ThemePreference::Dark, false, false, true},         {ThemePreference::Light, true, true, false},
      {ThemePreference::System, true, false, true},        {ThemePreference::System, false, true, false},
      {ThemePreference::System, std::nullopt, true, true}, {ThemePreference::System, std::nullopt, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(resolve_dark_theme(c.preference, c.system, c.fallback), c.dark)
        << static_cast<int>(c.preference) << " " << c.system.has_value() << " " << c.fallback;
  }
}

}  // namespace
}  // namespace tolvane::ui
