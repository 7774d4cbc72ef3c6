/*
 * Chooses a decoder from a picture's leading bytes and passes it the bytes and the wanted size.
 * The source's name is only a fallback hint for SVG, and an unrecognised format comes back as an
 * error.
 */
#include "ui/toolkit/image_decode.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "raster/raster_decoders.h"
#include "svg_rasteriser.h"

namespace tolvane::ui {

namespace {

bool starts_with(std::span<const std::uint8_t> bytes, std::string_view prefix) {
  return bytes.size() >= prefix.size() && std::memcmp(bytes.data(), prefix.data(), prefix.size()) == 0;
}

bool looks_like_svg(std::span<const std::uint8_t> bytes) {
  // Skips a three-byte UTF-8 mark, then white space: a mark and two spaces put the test at index
  // 5.
  std::size_t i = starts_with(bytes, "\xEF\xBB\xBF") ? 3 : 0;
  while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\t' || bytes[i] == '\r' || bytes[i] == '\n')) ++i;
  const auto rest = bytes.subspan(i);
  return starts_with(rest, "<svg") || starts_with(rest, "<?xml") || starts_with(rest, "<!--");
}

bool ends_with_svg(std::string_view source) {
  constexpr std::string_view kSuffix = ".svg";
  // Compares from the end, lowering only the source's letters, so "A.SVG" matches. The length test
  // comes first because a shorter source would be read past its start.
  return source.size() >= kSuffix.size() &&
         std::equal(kSuffix.rbegin(), kSuffix.rend(), source.rbegin(),
                    [](char a, char b) { return a == (b >= 'A' && b <= 'Z' ? static_cast<char>(b - 'A' + 'a') : b); });
}

}  // namespace

ImageFormat detect_image_format(std::span<const std::uint8_t> bytes, std::string_view source) {
  if (starts_with(bytes, "\x89PNG\r\n\x1A\n")) return ImageFormat::Png;
  if (starts_with(bytes, "\xFF\xD8\xFF")) return ImageFormat::Jpeg;
  // Tested after the binary signatures, so PNG data named "x.svg" is still decoded as PNG.
  if (looks_like_svg(bytes) || ends_with_svg(source)) return ImageFormat::Svg;
  return ImageFormat::Unknown;
}

Result<RgbaImage> decode_image(std::span<const std::uint8_t> bytes, std::string_view source, int width, int height) {
  switch (detect_image_format(bytes, source)) {
    case ImageFormat::Png:
      return decode_png(bytes, width, height);
    case ImageFormat::Jpeg:
      return decode_jpeg(bytes, width, height);
    case ImageFormat::Svg:
      return rasterise_svg(bytes, width, height);
    case ImageFormat::Unknown:
      break;
  }
  return make_error("unsupported picture format");
}

}  // namespace tolvane::ui
