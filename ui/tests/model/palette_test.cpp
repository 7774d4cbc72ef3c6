// The two Palette records and the colour arithmetic the widgets use on them.

#include <gtest/gtest.h>

#include "ui/graphics/colour.h"
#include "ui/widgets/palette.h"

namespace tolvane::ui {
namespace {

// Ties the palette entries to their base colour and checks the arithmetic on packed colours. A
// Colour holds red, green, blue and alpha from the high byte down, with the colour channels
// already multiplied by alpha. Expected palette values are worked out from text_strong, so a new
// text colour needs its derived entries changed with it, while the other tables hold worked
// numbers.
TEST(Palette, TranslucentEntriesAreTextStrongPremultipliedAtTheirAlpha) {
  struct Case {
    const Palette* palette;
    // A pointer to member lets one loop check different fields of both palettes.
    Colour Palette::*field;
    std::uint8_t alpha;
  };
  const Case cases[] = {
      {&kLightPalette, &Palette::text_muted, 158}, {&kLightPalette, &Palette::text_faint, 107},
      {&kLightPalette, &Palette::hairline, 41},    {&kLightPalette, &Palette::border, 102},
      {&kDarkPalette, &Palette::text_muted, 153},  {&kDarkPalette, &Palette::text_faint, 97},
      {&kDarkPalette, &Palette::hairline, 38},     {&kDarkPalette, &Palette::border, 102},
  };
  for (const Case& c : cases) {
    const Colour strong = c.palette->text_strong;
    EXPECT_EQ(c.palette->*c.field, premultiply(red(strong), green(strong), blue(strong), c.alpha))
        << std::hex << (c.palette->*c.field);
  }
}

TEST(Palette, RecordsPickedByTheDarkFlag) {
  EXPECT_TRUE(palette_for(true).dark);
  EXPECT_FALSE(palette_for(false).dark);
  EXPECT_EQ(palette_for(true).text_strong, opaque(0xf2f1ee));
  EXPECT_EQ(palette_for(false).text_strong, opaque(0x101014));
  EXPECT_EQ(palette_for(false).background, opaque(0xf2f1ee));
  EXPECT_EQ(palette_for(true).danger, opaque(0xff6259));
  // Both accents are the same blue.
  EXPECT_EQ(palette_for(true).accent, palette_for(false).accent);
}

TEST(Colour, ScalingMultipliesAllFourChannelsRoundingHalfUpAndClamps) {
  struct Case {
    Colour in;
    float factor;
    Colour out;
  };
  const Case cases[] = {
      {0xFFFFFFFFu, 0.5f, 0x80808080u},  // 127.5 + 0.5 truncates to 128
      {0x101014FFu, 0.8f, 0x0D0D10CCu},  // 12.8 -> 13, 16.0 -> 16, 204
      {0x01030509u, 0.5f, 0x01020305u},  // 1.0 -> 1, 2.0 -> 2, 3.0 -> 3, 5.0 -> 5
      {0x80808080u, 3.0f, 0xFFFFFFFFu},  // clamped
      {0x12345678u, 0.0f, 0x00000000u}, {0x12345678u, 1.0f, 0x12345678u},
  };
  for (const Case& c : cases) EXPECT_EQ(scale_colour(c.in, c.factor), c.out) << std::hex << c.in << " x " << c.factor;
}

TEST(Colour, StraightAlphaUndoesPremultiplication) {
  EXPECT_EQ(straight_alpha(opaque(0x2d81ff)), (std::array<std::uint8_t, 4>{0x2d, 0x81, 0xff, 0xff}));
  // Dividing by alpha 128 restores each channel: 64 * 255 / 128 = 127.5 rounds to 128, 32 gives
  // 63.75 and so 64, and 16 gives 31.875 and so 32.
  EXPECT_EQ(straight_alpha(premultiplied(0x402010, 0x80)), (std::array<std::uint8_t, 4>{0x80, 0x40, 0x20, 0x80}));
  // Alpha 0 leaves nothing to divide by, so the result is all zeros.
  EXPECT_EQ(straight_alpha(kTransparentColour), (std::array<std::uint8_t, 4>{0, 0, 0, 0}));
  // A channel above its alpha (not a valid premultiplied colour) stays at 255.
  EXPECT_EQ(straight_alpha(0xFF000080u)[0], 255);
}

}  // namespace
}  // namespace tolvane::ui
