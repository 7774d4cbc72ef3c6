#pragma once
// The seam behind SVG pictures: NanoSVG draws them.

#include <cstdint>
#include <span>

#include "base/result.h"
#include "ui/toolkit/image_decode.h"

namespace tolvane::ui {

// Draws the document into `width` x `height` pixels (its intrinsic size when either is 0), keeping
// its aspect ratio, as straight-alpha RGBA.
Result<RgbaImage> rasterise_svg(std::span<const std::uint8_t> bytes, int width, int height);

}  // namespace tolvane::ui
