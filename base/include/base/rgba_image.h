#pragma once
// A picture as plain pixels: what the decoders make, the textures are uploaded from, and the
// window's and the tray's icons are handed to the system as.

#include <cstdint>
#include <vector>

namespace tolvane {

// 8-bit RGBA pixels, straight (not premultiplied) alpha, rows from the top.
struct RgbaImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // width × height × 4 bytes
};

}  // namespace tolvane
