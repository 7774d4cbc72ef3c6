// SVG pictures through NanoSVG, for builds without librsvg (the Windows cross build). It draws
// shapes, paths, strokes and gradients; text, filters and style sheets are left out.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#define NANOSVG_IMPLEMENTATION
#define NANOSVGRAST_IMPLEMENTATION
#include <nanosvg.h>
#include <nanosvgrast.h>

#include "../svg_rasteriser.h"

namespace tolvane::ui {

namespace {

// The size given to a document that states none, as librsvg gives it.
constexpr float kDefaultSide = 64.0f;
// CSS pixels: lengths in other units are converted at 96 per inch.
constexpr float kDotsPerInch = 96.0f;

struct ImageDeleter {
  void operator()(NSVGimage* image) const { nsvgDelete(image); }
};
struct RasterizerDeleter {
  void operator()(NSVGrasterizer* rasterizer) const { nsvgDeleteRasterizer(rasterizer); }
};

// NanoSVG draws whatever it has read when the text stops early; a document cut short (a broken
// download) is refused instead, as librsvg refuses it: the root element must be closed.
bool closes_its_root(std::string_view text) {
  const std::size_t root = text.find("<svg");
  if (root == std::string_view::npos) return false;
  const std::size_t last = text.find_last_not_of(" \t\r\n");
  if (last == std::string_view::npos || text[last] != '>') return false;
  if (text.find("</svg", root) != std::string_view::npos) return true;
  const std::size_t root_end = text.find('>', root);
  return root_end == last && text[root_end - 1] == '/';
}

}  // namespace

bool svg_rasteriser_available() { return true; }

Result<DecodedImage> rasterise_svg(std::span<const std::uint8_t> bytes, int width, int height) {
  // The parser writes into its input and needs it terminated.
  std::string text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (!closes_its_root(text)) return make_error("unreadable SVG picture");
  const std::unique_ptr<NSVGimage, ImageDeleter> image(nsvgParse(text.data(), "px", kDotsPerInch));
  if (!image) return make_error("unreadable SVG picture");
  float natural_width = image->width;
  float natural_height = image->height;
  if (!(natural_width > 0.0f) || !(natural_height > 0.0f) || !std::isfinite(natural_width) ||
      !std::isfinite(natural_height)) {
    natural_width = kDefaultSide;
    natural_height = kDefaultSide;
  }
  if (width <= 0 || height <= 0) {
    if (natural_width > kMaxImageSide || natural_height > kMaxImageSide) return make_error("picture too large");
    width = static_cast<int>(std::ceil(natural_width));
    height = static_cast<int>(std::ceil(natural_height));
  }
  if (width > kMaxImageSide || height > kMaxImageSide) return make_error("picture too large");

  // Fitted and centred in the target, as librsvg places a document in its viewport.
  const float scale = std::min(static_cast<float>(width) / natural_width, static_cast<float>(height) / natural_height);
  const float left = (static_cast<float>(width) - natural_width * scale) / 2.0f;
  const float top = (static_cast<float>(height) - natural_height * scale) / 2.0f;
  const std::unique_ptr<NSVGrasterizer, RasterizerDeleter> rasterizer(nsvgCreateRasterizer());
  if (!rasterizer) return make_error("not enough memory for the SVG picture");
  DecodedImage decoded;
  decoded.width = width;
  decoded.height = height;
  decoded.rgba.assign(static_cast<std::size_t>(width) * height * 4, 0);
  // NanoSVG leaves straight-alpha RGBA, which is what the textures take.
  nsvgRasterize(rasterizer.get(), image.get(), left, top, scale, decoded.rgba.data(), width, height, width * 4);
  return decoded;
}

}  // namespace tolvane::ui
