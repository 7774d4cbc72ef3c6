/*
 * Converts between straight and premultiplied colours, packed as red, green, blue and alpha from
 * the highest byte down.
 */
#include "ui/graphics/colour.h"

#include <algorithm>
#include <cmath>

namespace tolvane::ui {

Colour premultiply(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
  // Adding 127 rounds to the nearest value: 3 at alpha 128 becomes 511 / 255 = 2.
  const auto times_alpha = [a](unsigned channel) { return (channel * a + 127u) / 255u; };
  return (times_alpha(r) << 24) | (times_alpha(g) << 16) | (times_alpha(b) << 8) | a;
}

Colour scale_colour(Colour colour, float factor) {
  const auto scaled = [factor](unsigned channel) {
    const float value = std::trunc(static_cast<float>(channel) * factor + 0.5f);
    return static_cast<unsigned>(std::clamp(value, 0.0f, 255.0f));
  };
  return (scaled(red(colour)) << 24) | (scaled(green(colour)) << 16) | (scaled(blue(colour)) << 8) |
         scaled(alpha(colour));
}

std::array<std::uint8_t, 4> straight_alpha(Colour colour) {
  const unsigned a = alpha(colour);
  // Zero alpha keeps no colour and would divide by zero.
  if (a == 0) return {0, 0, 0, 0};
  const auto straight = [a](unsigned premultiplied) {
    // Low alpha loses precision: that 2 comes back as 4.
    return static_cast<std::uint8_t>(std::min(255u, (premultiplied * 255u + a / 2) / a));
  };
  return {straight(red(colour)), straight(green(colour)), straight(blue(colour)), static_cast<std::uint8_t>(a)};
}

}  // namespace tolvane::ui
