// Looks and sizes of the program's own buttons.

#include <gtest/gtest.h>

#include "ui/widgets/button_model.h"

namespace tolvane::ui {
namespace {

// Checks the functions that turn a palette and a few state flags into a button's colours, sizes
// and glyph geometry. Nothing is drawn: the tests compare returned values with palette fields or
// numbers worked out by hand. A look holds an optional fill, an optional outline and a label
// colour, and an empty optional means that part is absent. Colours are compared exactly, so an
// expected shade is made with scale_colour, as the tested code is expected to make it.
TEST(TextButtonLook, FollowsTheKindStateTable) {
  for (const Palette* p : {&kLightPalette, &kDarkPalette}) {
    SCOPED_TRACE(p->dark ? "dark" : "light");
    struct Case {
      ButtonKind kind;
      bool hovered;
      std::optional<Colour> fill;
      std::optional<Stroke> outline;
      Colour label;
    };
    const Case cases[] = {
        {ButtonKind::Filled, false, p->inverse, std::nullopt, p->on_inverse},
        {ButtonKind::Filled, true, scale_colour(p->inverse, 0.8f), std::nullopt, p->on_inverse},
        // A hovered Outlined button looks like a Filled one at rest.
        {ButtonKind::Outlined, true, p->inverse, std::nullopt, p->on_inverse},
        {ButtonKind::Outlined, false, p->background, Stroke{1.0f, p->border}, p->text_strong},
        {ButtonKind::Danger, false, p->danger, std::nullopt, kWhite},
        {ButtonKind::Danger, true, scale_colour(p->danger, 0.8f), std::nullopt, kWhite},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(button_kind_name(c.kind)) + (c.hovered ? " hovered" : ""));
      // The last argument is the enabled flag; the disabled looks have a test of their own below.
      const ButtonLook look = text_button_look(*p, c.kind, c.hovered, true);
      EXPECT_EQ(look.fill, c.fill);
      EXPECT_EQ(look.outline, c.outline);
      EXPECT_EQ(look.label, c.label);
    }
  }
}

TEST(TextButtonLook, DisabledIsHalfStrengthAndIgnoresTheHover) {
  const Palette& p = kLightPalette;
  // Both hover values must give the same colours, and those are half of the colours at rest. A
  // hover applied before the halving would show up here, for instance as an Outlined button filled
  // with inverse.
  for (const bool hovered : {false, true}) {
    const ButtonLook filled = text_button_look(p, ButtonKind::Filled, hovered, false);
    EXPECT_EQ(filled.fill, scale_colour(p.inverse, 0.5f));
    EXPECT_EQ(filled.label, scale_colour(p.on_inverse, 0.5f));
    const ButtonLook outlined = text_button_look(p, ButtonKind::Outlined, hovered, false);
    EXPECT_EQ(outlined.fill, scale_colour(p.background, 0.5f));
    // Stops the test here if there is no outline, because the next line reads through the
    // optional.
    ASSERT_TRUE(outlined.outline.has_value());
    EXPECT_EQ(outlined.outline->colour, scale_colour(p.border, 0.5f));
    EXPECT_EQ(text_button_look(p, ButtonKind::Danger, hovered, false).label, scale_colour(kWhite, 0.5f));
  }
}

TEST(ButtonSizes, TextButtonsAreLabelPlus32OrTheMinimum) {
  EXPECT_EQ(text_button_size(50.0f, 80.0f), (Vec2{82.0f, 34.0f}));
  EXPECT_EQ(text_button_size(50.0f, 90.0f), (Vec2{90.0f, 34.0f}));
  EXPECT_EQ(text_button_size(0.0f, 0.0f), (Vec2{32.0f, 34.0f}));
  // A header button adds 20 to the label width, 40 + 20 = 60, and takes its height from the second
  // argument.
  EXPECT_EQ(header_text_button_size({40.0f, 14.0f}, 48.0f), (Vec2{60.0f, 48.0f}));
  const Rect button{0, 0, 60, 48};
  // The highlight is centred in the button and exceeds the 40 by 14 label by 6 on the left and
  // right and 3 above and below, so it measures 52 by 20 around (30, 24).
  EXPECT_EQ(header_text_highlight(button, {40.0f, 14.0f}), (Rect{4.0f, 14.0f, 56.0f, 34.0f}));
  // A square of 16 around the button's centre, which is (34, 24) because the button starts at x =
  // 10.
  EXPECT_EQ(header_icon_spinner_rect({10, 0, 58, 48}), (Rect{26.0f, 16.0f, 42.0f, 32.0f}));
  EXPECT_EQ(header_icon_separator({10, 0, 58, 48}).from, (Vec2{10.5f, 0.0f}));
}

TEST(GlyphButtons, ShapesAroundTheCentreAndHoverColours) {
  const GlyphShape cross = glyph_shape(GlyphKind::Cross, {17, 17});
  ASSERT_EQ(cross.segments.size(), 2u);
  // The arms reach 4.5 from the centre on both axes: 17 - 4.5 = 12.5 and 17 + 4.5 = 21.5.
  EXPECT_EQ(cross.segments[0].from, (Vec2{12.5f, 12.5f}));
  EXPECT_EQ(cross.segments[0].to, (Vec2{21.5f, 21.5f}));
  EXPECT_EQ(cross.segments[1].from, (Vec2{12.5f, 21.5f}));
  EXPECT_EQ(cross.stroke_width, 1.5f);
  EXPECT_TRUE(cross.bars.empty());
  const GlyphShape pause = glyph_shape(GlyphKind::Pause, {17, 17});
  ASSERT_EQ(pause.bars.size(), 2u);
  // Each bar is 2.5 wide and 10 high, and the bar centres lie 3 to the left and right of x = 17.
  EXPECT_EQ(pause.bars[0], (Rect{12.75f, 12.0f, 15.25f, 22.0f}));
  EXPECT_EQ(pause.bars[1], (Rect{18.75f, 12.0f, 21.25f, 22.0f}));

  const Palette& p = kDarkPalette;
  EXPECT_EQ(glyph_button_look(p, false).outline, (Stroke{1.0f, p.hairline}));
  EXPECT_FALSE(glyph_button_look(p, false).fill.has_value());
  EXPECT_EQ(glyph_button_look(p, false).label, p.text_muted);
  EXPECT_EQ(glyph_button_look(p, true).fill, p.inverse);
  EXPECT_FALSE(glyph_button_look(p, true).outline.has_value());
  EXPECT_EQ(glyph_button_look(p, true).label, p.on_inverse);
}

TEST(HeaderButtons, BusyIconButtonsNeverLightUp) {
  const Palette& p = kLightPalette;
  EXPECT_EQ(header_icon_button_look(p, true, false).fill, p.inverse);
  EXPECT_EQ(header_icon_button_look(p, true, false).label, p.on_inverse);
  EXPECT_FALSE(header_icon_button_look(p, true, true).fill.has_value());
  EXPECT_EQ(header_icon_button_look(p, true, true).label, p.text_muted);
  // The flags differ from the icon button's: here the last one lights the button up, while above a
  // last flag of true keeps it dark.
  EXPECT_EQ(header_text_button_look(p, false, true).fill, p.inverse);
  EXPECT_EQ(header_text_button_look(p, false, false).label, p.text_muted);
}

TEST(LinkButtons, ArrowAfterTheTextAndContrastWhileHovered) {
  EXPECT_EQ(link_label("Website"), "Website \xE2\x86\x97");
  EXPECT_EQ(link_label_text(link_label("الموقع الإلكتروني")), "الموقع الإلكتروني");
  // Empty text still makes a link label, so the result is an empty string and not nullopt.
  EXPECT_EQ(link_label_text(link_label("")), "");
  EXPECT_EQ(link_label_text("Website"), std::nullopt) << "not a link label";
  EXPECT_EQ(link_label_text("Website\xE2\x86\x97"), std::nullopt) << "no space before the arrow";
  EXPECT_EQ(link_label_text("\xE2\x86\x97 Website"), std::nullopt) << "the arrow ends a link label";
  EXPECT_EQ(link_colour(kDarkPalette, true), kDarkPalette.contrast);
  EXPECT_EQ(link_colour(kDarkPalette, false), kDarkPalette.text_muted);
}

}  // namespace
}  // namespace tolvane::ui
