#pragma once
// Colours as the text engine, the toolkit and the widgets hold them: 32-bit 0xRRGGBBAA with the
// colour channels premultiplied by alpha. Dear ImGui's OpenGL 3 back-end blends straight alpha, so
// the toolkit converts on the way out.

#include <array>
#include <cstdint>

#include "bidi/text_engine_seam.h"

namespace tolvane::ui {

using Colour = bidi::Colour;

// (Not TRANSPARENT: the Windows headers define that name as a macro.)
inline constexpr Colour kTransparentColour = 0x00000000u;
inline constexpr Colour kWhite = 0xFFFFFFFFu;

// An opaque colour from 0xRRGGBB.
constexpr Colour opaque(std::uint32_t rgb) { return (rgb << 8) | 0xFFu; }

// Bytes already premultiplied, e.g. the stored form of a translucent palette entry.
constexpr Colour premultiplied(std::uint32_t rgb, std::uint8_t alpha) { return (rgb << 8) | alpha; }

constexpr std::uint8_t red(Colour c) { return static_cast<std::uint8_t>(c >> 24); }
constexpr std::uint8_t green(Colour c) { return static_cast<std::uint8_t>(c >> 16); }
constexpr std::uint8_t blue(Colour c) { return static_cast<std::uint8_t>(c >> 8); }
constexpr std::uint8_t alpha(Colour c) { return static_cast<std::uint8_t>(c); }

// A straight-alpha colour (each channel times alpha / 255, rounded to nearest).
Colour premultiply(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a);

// All four channels times `factor`, plus 0.5, truncated and clamped to 0..255: how widgets dim,
// brighten and fade a colour.
Colour scale_colour(Colour colour, float factor);

// The straight-alpha bytes {r, g, b, a} of a premultiplied colour; fully transparent is all zero.
std::array<std::uint8_t, 4> straight_alpha(Colour colour);

}  // namespace tolvane::ui
