// Sizes, colours and reporting of the bidi label and button.

#include <gtest/gtest.h>

#include "ui/widgets/bidi_widget_model.h"

namespace tolvane::ui {
namespace {

// Checks the sizes, colours and flags behind the bidi label and button by calling their model
// functions directly with numbers and palettes. Button sizes depend on the spacing built here: the
// default style with the program's metrics applied over it, which the expected sizes assume. The
// colour tests build their visuals from a palette and compare mostly with that palette's own
// entries, and with fixed colours for the accent fill.
Spacing program_spacing() {
  Style style = default_style(true);
  apply_style_metrics(style);
  return style.spacing;
}

TEST(BidiLabelSize, CentredTakesTheWrapWidthOthersTheirText) {
  EXPECT_EQ(label_wrap_width(300.0f), 300.0f);
  EXPECT_EQ(label_wrap_width(4.0f), 10.0f) << "a narrow column still wraps at 10 points";
  EXPECT_EQ(label_wrap_width(-20.0f), 10.0f);
  // Centred text reports the whole 300 points though its layout is 40 wide, whereas the other
  // alignments take the smaller of text and wrap width: 40 here, 300 for a 400-point word, 0 for
  // empty text.
  EXPECT_EQ(bidi_label_size({40, 18}, 300, BidiAlign::Center), (Vec2{300, 18}));
  EXPECT_EQ(bidi_label_size({40, 18}, 300, BidiAlign::Left), (Vec2{40, 18}));
  EXPECT_EQ(bidi_label_size({40, 18}, 300, BidiAlign::Right), (Vec2{40, 18}));
  // One unbreakable word wider than the wrap width: the rectangle stops at the wrap width.
  EXPECT_EQ(bidi_label_size({400, 18}, 300, BidiAlign::Left), (Vec2{300, 18}));
  EXPECT_EQ(bidi_label_size({0, 18}, 300, BidiAlign::Left), (Vec2{0, 18}));
}

TEST(BidiButtonSize, PaddingMinimumsAndTheInteractionHeight) {
  const Spacing s = program_spacing();
  struct Case {
    Vec2 layout;
    float min_width;
    float min_height;
    Vec2 size;
  };
  // Padding adds 24 to the width and 12 to the height, and the minimums apply to the padded size.
  // {60, 40} becomes 84 by 52, which the minimum of 90 widens; {60, 18} comes to only 30 high, so
  // 34 takes over. A negative minimum width changes nothing.
  const Case cases[] = {
      {{60, 18}, 0, 28, {84, 34}},                                   // a 28-point minimum is still 34 high
      {{60, 18}, 130, 32, {130, 34}}, {{60, 40}, 90, 32, {90, 52}},  // two lines: taller than the interaction height
      {{0, 18}, 0, 0, {24, 34}},                                     // empty text: padding only
      {{60, 18}, -5, 0, {84, 34}},
  };
  for (const Case& c : cases) EXPECT_EQ(bidi_button_size(c.layout, s, c.min_width, c.min_height), c.size);
}

TEST(BidiButtonLook, StylesPerState) {
  const Visuals v = build_visuals(kDarkPalette);
  // Standard: the state's visuals.
  const BidiButtonLook standard =
      bidi_button_look(v, BidiButtonStyle::Standard, InteractionState::Inactive, false, false);
  EXPECT_EQ(standard.fill, kDarkPalette.background);
  EXPECT_EQ(standard.outline, (Stroke{1.0f, kDarkPalette.hairline}));
  EXPECT_EQ(standard.text, kDarkPalette.text_strong);
  const BidiButtonLook hovered = bidi_button_look(v, BidiButtonStyle::Standard, InteractionState::Hovered, true, false);
  EXPECT_EQ(hovered.fill, kDarkPalette.sunken);
  EXPECT_EQ(hovered.outline, (Stroke{1.0f, kDarkPalette.border}));
  EXPECT_EQ(hovered.text, kDarkPalette.contrast);
  // Quiet and QuietAlt: nothing behind the text until hovered.
  for (const BidiButtonStyle quiet : {BidiButtonStyle::Quiet, BidiButtonStyle::QuietAlt}) {
    const BidiButtonLook rest = bidi_button_look(v, quiet, InteractionState::Inactive, false, false);
    EXPECT_FALSE(rest.fill.has_value());
    EXPECT_FALSE(rest.outline.has_value());
    EXPECT_EQ(rest.text, kDarkPalette.text_strong);
    // Focused without the pointer: active colours, still no fill.
    EXPECT_FALSE(bidi_button_look(v, quiet, InteractionState::Active, false, false).fill.has_value());
    // The fourth argument matters as well as the state: Active with false above gives no fill,
    // Hovered with true gives one, so keyboard focus alone does not put a background behind a
    // quiet button.
    EXPECT_EQ(bidi_button_look(v, quiet, InteractionState::Hovered, true, false).fill, kDarkPalette.sunken);
  }
  const BidiButtonLook selected =
      bidi_button_look(v, BidiButtonStyle::Selected, InteractionState::Inactive, false, false);
  EXPECT_EQ(selected.fill, kDarkPalette.accent);
  EXPECT_EQ(selected.text, kWhite);
}

TEST(BidiButtonLook, AccentChangesOnHoverAndAgainWhilePressed) {
  const Visuals v = build_visuals(kLightPalette);
  const auto accent = [&](InteractionState state, bool hovered, bool pressed) {
    return bidi_button_look(v, BidiButtonStyle::Accent, state, hovered, pressed);
  };
  EXPECT_EQ(accent(InteractionState::Inactive, false, false).fill, opaque(0x0284c7));
  EXPECT_EQ(accent(InteractionState::Hovered, true, false).fill, opaque(0x0e9adf));
  // The pressed fill is partly transparent (0xd9 of 0xff, about 85%), so the expected colour is
  // premultiplied by that alpha, unlike the two opaque ones.
  EXPECT_EQ(accent(InteractionState::Active, true, true).fill, premultiply(0x02, 0x70, 0xa9, 0xd9));
  for (const auto& look :
       {accent(InteractionState::Inactive, false, false), accent(InteractionState::Active, true, true)}) {
    EXPECT_EQ(look.text, kWhite);
    EXPECT_FALSE(look.outline.has_value());
  }
}

TEST(BidiWidgets, ToneColoursStatesAndRoles) {
  const Visuals v = build_visuals(kLightPalette);
  EXPECT_EQ(tone_colour(v, BidiTone::Normal), kLightPalette.text_strong);
  EXPECT_EQ(tone_colour(v, BidiTone::Strong), kLightPalette.contrast);
  // Weak is derived from the normal text colour, scaled by the factor the visuals carry, so a
  // changed factor moves the expected value with it.
  EXPECT_EQ(tone_colour(v, BidiTone::Weak), scale_colour(kLightPalette.text_strong, v.weak_text_factor));

  EXPECT_EQ(interaction_state(false, false, false, false), InteractionState::Inactive);
  EXPECT_EQ(interaction_state(true, false, false, false), InteractionState::Hovered);
  // Active outranks Hovered: the second flag wins even with the first set, and the third or the
  // fourth is enough alone.
  EXPECT_EQ(interaction_state(true, true, false, false), InteractionState::Active);
  EXPECT_EQ(interaction_state(false, false, true, false), InteractionState::Active);
  EXPECT_EQ(interaction_state(false, false, false, true), InteractionState::Active);

  EXPECT_TRUE(reports_as_button(BidiButtonStyle::Standard));
  EXPECT_TRUE(reports_as_button(BidiButtonStyle::Accent));
  EXPECT_FALSE(reports_as_button(BidiButtonStyle::Quiet));
  EXPECT_FALSE(reports_as_button(BidiButtonStyle::Selected));
  EXPECT_FALSE(reports_as_button(BidiButtonStyle::QuietAlt));
}

}  // namespace
}  // namespace tolvane::ui
