#pragma once
// The PNG and JPEG decoders behind decode_image: libpng and libjpeg-turbo, both written for
// pictures from anywhere. Each checks a picture's size against kMaxImageSide and kMaxImagePixels
// before it allocates for the pixels, decodes it at the size it is drawn at (within `width` x
// `height`, as fitted_size has it), and turns every error of its library into a Result.

#include <cstdint>
#include <span>

#include "base/result.h"
#include "ui/toolkit/image_decode.h"

namespace tolvane::ui {

Result<RgbaImage> decode_png(std::span<const std::uint8_t> bytes, int width, int height);
Result<RgbaImage> decode_jpeg(std::span<const std::uint8_t> bytes, int width, int height);

// Whether a picture of `width` x `height` pixels may be decoded at all.
inline bool picture_size_allowed(std::uint64_t width, std::uint64_t height) {
  return width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide &&
         width * height <= kMaxImagePixels;
}

}  // namespace tolvane::ui
