#pragma once
// PNG files decoded into plain pixels, for the images the program carries inside itself.

#include <cstdint>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "base/rgba_image.h"

namespace tolvane::launcher {

// Decodes a PNG file of any colour type and depth into 8-bit RGBA; the error says why not.
Result<RgbaImage> decode_png(std::string_view bytes);

}  // namespace tolvane::launcher
