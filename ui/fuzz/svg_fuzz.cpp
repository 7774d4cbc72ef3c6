// Feeds arbitrary bytes to the SVG renderer with the bounds the program applies: the first two
// bytes pick the size asked for (0 for the document's own), the rest is the document. A drawn
// picture has the size asked for, within the size bounds.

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
  if (size < 2) return 0;
  // Up to 255 pixels a side: the sizes the window asks for.
  const int width = data[0];
  const int height = data[1];
  const std::span<const std::uint8_t> document(data + 2, size - 2);
  const tolvane::Result<DecodedImage> image = decode_image(document, "picture.svg", width, height);
  if (!image) return 0;
  if (width > 0 && height > 0) require(image->width == width && image->height == height);
  require(image->width > 0 && image->height > 0);
  require(image->width <= kMaxImageSide && image->height <= kMaxImageSide);
  require(static_cast<std::uint64_t>(image->width) * static_cast<std::uint64_t>(image->height) <= kMaxImagePixels);
  require(image->rgba.size() == static_cast<std::size_t>(image->width) * image->height * 4);
  return 0;
}
