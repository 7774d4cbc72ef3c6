#include "png_image.h"

#include <climits>
#include <memory>
#include <string>

// The decoder's code lives in this file only, for PNG files only.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_NO_HDR
#define STBI_NO_LINEAR
#include <stb_image.h>

namespace tolvane::launcher {

Result<RgbaImage> decode_png(std::string_view bytes) {
  if (bytes.size() > INT_MAX) return make_error("the PNG file is too large");
  int width = 0;
  int height = 0;
  int channels = 0;
  const std::unique_ptr<stbi_uc, void (*)(void*)> pixels(
      stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()), static_cast<int>(bytes.size()), &width,
                            &height, &channels, 4),
      stbi_image_free);
  if (pixels == nullptr) return make_error(std::string("unreadable PNG file (") + stbi_failure_reason() + ")");
  RgbaImage image;
  image.width = static_cast<std::uint32_t>(width);
  image.height = static_cast<std::uint32_t>(height);
  image.rgba.assign(pixels.get(),
                    pixels.get() + static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  return image;
}

}  // namespace tolvane::launcher
