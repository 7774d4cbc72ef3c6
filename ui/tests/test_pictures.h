#pragma once
// Pictures made at test time: a PNG of one colour, encoded by stb_image_write.

// Each test program that includes this compiles the encoder for itself.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb_image_write.h>

#include <cstdint>
#include <vector>

namespace tolvane::ui::testing {

// `width` x `height` pixels of 0xRRGGBBAA (straight alpha), as PNG bytes.
inline std::vector<std::uint8_t> png_of(int width, int height, std::uint32_t rgba) {
  std::vector<std::uint8_t> pixels;
  for (int i = 0; i < width * height; ++i) {
    for (const int shift : {24, 16, 8, 0}) pixels.push_back(static_cast<std::uint8_t>(rgba >> shift));
  }
  std::vector<std::uint8_t> out;
  stbi_write_png_to_func(
      [](void* context, void* data, int size) {
        auto* bytes = static_cast<std::vector<std::uint8_t>*>(context);
        bytes->insert(bytes->end(), static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + size);
      },
      &out, width, height, 4, pixels.data(), width * 4);
  return out;
}

}  // namespace tolvane::ui::testing
