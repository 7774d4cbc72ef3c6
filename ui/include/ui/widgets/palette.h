#pragma once
// The theme colours every custom-painted widget draws with: one constant record per theme.

#include "ui/graphics/colour.h"

namespace tolvane::ui {

struct Palette {
  Colour background;   // window and panel background; fill of the Outlined button
  Colour sunken;       // badge fill; hovered segment fill
  Colour text_strong;  // label of the Outlined button; base of the four translucent entries
  Colour contrast;     // hovered link text; hovered segment label
  Colour text_muted;   // glyphs, links, captions, progress labels
  Colour text_faint;   // segment counts
  Colour hairline;     // 1 pt outlines, separators, progress track
  Colour border;       // border of the Outlined button
  Colour accent;
  Colour accent_strong;
  Colour inverse;     // fill of the Filled button; hover fill of glyph and header buttons
  Colour on_inverse;  // text and glyphs drawn on `inverse`
  Colour success;
  Colour warning;
  Colour danger;  // fill of the Danger button
  bool dark;      // which record this is
};

// Translucent entries are text_strong premultiplied at their alpha, stored as such.
inline constexpr Palette kLightPalette{opaque(0xf2f1ee),
                                       opaque(0xe9e8e4),
                                       opaque(0x101014),
                                       opaque(0x000000),
                                       premultiplied(0x0a0a0c, 0x9e),
                                       premultiplied(0x070708, 0x6b),
                                       premultiplied(0x030303, 0x29),
                                       premultiplied(0x060608, 0x66),
                                       opaque(0x2d81ff),
                                       opaque(0x1659c4),
                                       opaque(0x101014),
                                       opaque(0xf2f1ee),
                                       opaque(0x0a7563),
                                       opaque(0x8a5800),
                                       opaque(0xb3261e),
                                       false};

inline constexpr Palette kDarkPalette{opaque(0x121316),
                                      opaque(0x060607),
                                      opaque(0xf2f1ee),
                                      opaque(0xffffff),
                                      premultiplied(0x91918f, 0x99),
                                      premultiplied(0x5c5c5b, 0x61),
                                      premultiplied(0x242423, 0x26),
                                      premultiplied(0x61605f, 0x66),
                                      opaque(0x2d81ff),
                                      opaque(0x74aaff),
                                      opaque(0xffffff),
                                      opaque(0x0b0b0c),
                                      opaque(0x3fd6b8),
                                      opaque(0xffc14d),
                                      opaque(0xff6259),
                                      true};

// The dark record when `dark`, else the light one.
const Palette& palette_for(bool dark);

}  // namespace tolvane::ui
