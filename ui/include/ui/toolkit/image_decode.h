#pragma once
// Pictures from their bytes: PNG through libpng, JPEG through libjpeg-turbo, SVG through the SVG
// rasteriser. Results are straight-alpha RGBA, as the OpenGL back-end blends them.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "base/rgba_image.h"

namespace tolvane::ui {

enum class ImageFormat : std::uint8_t { Unknown, Png, Jpeg, Svg };

// By the leading bytes; SVG also by a source name ending in ".svg".
ImageFormat detect_image_format(std::span<const std::uint8_t> bytes, std::string_view source = {});

// Pictures larger than this on a side, or of more pixels than this in all, are refused before any
// memory is allocated for their pixels.
inline constexpr int kMaxImageSide = 8192;
inline constexpr std::uint64_t kMaxImagePixels = 4096ull * 4096;

// Decodes `bytes` for drawing in a box of `width` x `height` pixels, or at its own size when either
// is 0. An SVG is drawn into the box (fitted and centred in it, so the result has the box's size); a
// PNG or JPEG larger than the box is scaled down to fit it with its aspect ratio kept, and never
// enlarged. Errors: "unsupported picture format", "picture too large", "SVG picture too complex",
// the decoder's reason.
Result<RgbaImage> decode_image(std::span<const std::uint8_t> bytes, std::string_view source = {}, int width = 0,
                               int height = 0);

}  // namespace tolvane::ui
