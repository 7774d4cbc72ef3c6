#include "ui/toolkit/image_decode.h"

// The decoder's code lives in this file only, for PNG and JPEG only.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#define STBI_NO_HDR
#define STBI_NO_LINEAR
#include <stb_image.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "svg_rasteriser.h"

namespace tolvane::ui {

namespace {

bool starts_with(std::span<const std::uint8_t> bytes, std::string_view prefix) {
  return bytes.size() >= prefix.size() && std::memcmp(bytes.data(), prefix.data(), prefix.size()) == 0;
}

bool looks_like_svg(std::span<const std::uint8_t> bytes) {
  std::size_t i = starts_with(bytes, "\xEF\xBB\xBF") ? 3 : 0;
  while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\t' || bytes[i] == '\r' || bytes[i] == '\n')) ++i;
  const auto rest = bytes.subspan(i);
  return starts_with(rest, "<svg") || starts_with(rest, "<?xml") || starts_with(rest, "<!--");
}

bool ends_with_svg(std::string_view source) {
  constexpr std::string_view kSuffix = ".svg";
  return source.size() >= kSuffix.size() &&
         std::equal(kSuffix.rbegin(), kSuffix.rend(), source.rbegin(),
                    [](char a, char b) { return a == (b >= 'A' && b <= 'Z' ? static_cast<char>(b - 'A' + 'a') : b); });
}

Result<DecodedImage> decode_raster(std::span<const std::uint8_t> bytes) {
  // stb_image counts lengths in int.
  if (bytes.size() > static_cast<std::size_t>(INT32_MAX)) return make_error("picture too large");
  const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
  const int length = static_cast<int>(bytes.size());
  int width = 0;
  int height = 0;
  int channels = 0;
  // The header first, so that a picture claiming huge dimensions is never allocated.
  if (stbi_info_from_memory(data, length, &width, &height, &channels) == 0) {
    return make_error(stbi_failure_reason() != nullptr ? stbi_failure_reason() : "unreadable picture");
  }
  if (width > kMaxImageSide || height > kMaxImageSide) return make_error("picture too large");
  stbi_uc* pixels = stbi_load_from_memory(data, length, &width, &height, &channels, 4);
  if (pixels == nullptr)
    return make_error(stbi_failure_reason() != nullptr ? stbi_failure_reason() : "unreadable picture");
  DecodedImage image;
  image.width = width;
  image.height = height;
  image.rgba.assign(pixels, pixels + static_cast<std::size_t>(width) * height * 4);
  stbi_image_free(pixels);
  return image;
}

}  // namespace

ImageFormat detect_image_format(std::span<const std::uint8_t> bytes, std::string_view source) {
  if (starts_with(bytes, "\x89PNG\r\n\x1A\n")) return ImageFormat::Png;
  if (starts_with(bytes, "\xFF\xD8\xFF")) return ImageFormat::Jpeg;
  if (looks_like_svg(bytes) || ends_with_svg(source)) return ImageFormat::Svg;
  return ImageFormat::Unknown;
}

Result<DecodedImage> decode_image(std::span<const std::uint8_t> bytes, std::string_view source, int svg_width,
                                  int svg_height) {
  switch (detect_image_format(bytes, source)) {
    case ImageFormat::Png:
    case ImageFormat::Jpeg:
      return decode_raster(bytes);
    case ImageFormat::Svg:
      return rasterise_svg(bytes, svg_width, svg_height);
    case ImageFormat::Unknown:
      break;
  }
  return make_error("unsupported picture format");
}

bool svg_supported() { return svg_rasteriser_available(); }

}  // namespace tolvane::ui
