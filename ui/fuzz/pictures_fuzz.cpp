// Feeds arbitrary bytes to the picture decoder as a screenshot or an icon from outside reaches it:
// the leading bytes choose PNG or JPEG. A decoded picture keeps the size bounds and holds exactly
// its pixels.

#include <cstddef>
#include <cstdint>
#include <span>

#include "ui/toolkit/image_decode.h"

namespace {

void require(bool condition) {
  if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tolvane::ui;
  const std::span<const std::uint8_t> bytes(data, size);
  const ImageFormat format = detect_image_format(bytes);
  if (format != ImageFormat::Png && format != ImageFormat::Jpeg) return 0;
  const tolvane::Result<DecodedImage> image = decode_image(bytes);
  if (!image) return 0;
  require(image->width > 0 && image->height > 0);
  require(image->width <= kMaxImageSide && image->height <= kMaxImageSide);
  require(static_cast<std::uint64_t>(image->width) * static_cast<std::uint64_t>(image->height) <= kMaxImagePixels);
  require(image->rgba.size() == static_cast<std::size_t>(image->width) * image->height * 4);
  return 0;
}
