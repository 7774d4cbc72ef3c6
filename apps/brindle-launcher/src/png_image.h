#pragma once
// PNG files decoded into plain pixels, for the images the program carries inside itself.

#include <cstdint>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace tolvane::launcher {

// 8-bit RGBA pixels, rows from the top.
struct RgbaImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rgba;  // width × height × 4 bytes
};

// Decodes a PNG file of any colour type and depth into 8-bit RGBA; the error says why not.
Result<RgbaImage> decode_png(std::string_view bytes);

}  // namespace tolvane::launcher
