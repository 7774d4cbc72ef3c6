#include "window_icon.h"

#include <stb_image.h>

#include <limits>

namespace tolvane::launcher {

namespace embedded {
extern const std::string_view window_icon;
}  // namespace embedded

std::optional<RgbaImage> decode_png(std::string_view bytes) {
  if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) return std::nullopt;
  int width = 0;
  int height = 0;
  int channels = 0;
  stbi_uc* pixels = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()), static_cast<int>(bytes.size()),
                                          &width, &height, &channels, 4);
  if (pixels == nullptr) return std::nullopt;
  RgbaImage image;
  image.width = width;
  image.height = height;
  image.pixels.assign(pixels, pixels + static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  stbi_image_free(pixels);
  return image;
}

std::optional<RgbaImage> window_icon() { return decode_png(embedded::window_icon); }

}  // namespace tolvane::launcher
