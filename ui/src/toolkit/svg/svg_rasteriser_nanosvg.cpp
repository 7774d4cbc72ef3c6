// SVG pictures through NanoSVG, on every system. It draws shapes, paths, strokes and gradients;
// text, references, images, clipping, masks, patterns, markers, filters and style sheets are left
// out. A document may hold only so many shapes and points, so that one small file cannot keep the
// rasteriser busy for long.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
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

// The size given to a document that states none.
constexpr float kDefaultSide = 64.0f;
// CSS pixels: lengths in other units are converted at 96 per inch.
constexpr float kDotsPerInch = 96.0f;
// The program's own pictures hold a few dozen shapes and a few thousand points.
constexpr std::size_t kMaxShapes = 4096;
constexpr std::size_t kMaxPoints = 262144;
// How far NanoSVG reads into a "url(" value.
constexpr std::size_t kUrlReach = 64;
// The rasteriser's first edge list, as large as it makes its own.
constexpr int kFirstEdges = 64;

struct ImageDeleter {
  void operator()(NSVGimage* image) const { nsvgDelete(image); }
};
struct RasterizerDeleter {
  void operator()(NSVGrasterizer* rasterizer) const { nsvgDeleteRasterizer(rasterizer); }
};

// NanoSVG draws whatever it has read when the text stops early; a document cut short (a broken
// download) is refused instead: the root element must be closed.
bool closes_its_root(std::string_view text) {
  const std::size_t root = text.find("<svg");
  if (root == std::string_view::npos) return false;
  const std::size_t last = text.find_last_not_of(" \t\r\n");
  if (last == std::string_view::npos || text[last] != '>') return false;
  if (text.find("</svg", root) != std::string_view::npos) return true;
  const std::size_t root_end = text.find('>', root);
  return root_end == last && text[root_end - 1] == '/';
}

// NanoSVG computes in float and turns some results into int: a number beyond float's range (such as
// 1e3845) makes an infinity there, and converting that is undefined. Real pictures use numbers of a
// few thousand at most; a document holding one larger than this is refused before it is parsed.
constexpr double kMaxNumber = 1e6;

bool numbers_within_bounds(const std::string& text) {
  const char* const begin = text.c_str();
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '#') {
      while (i + 1 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) != 0) ++i;
      continue;
    }
    const bool starts_number =
        (c >= '0' && c <= '9') || (c == '.' && i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '9');
    if (!starts_number) continue;
    // Not the rest of a longer number, nor the digits of a colour (#1e3845), which are skipped whole.
    const char before = i > 0 ? text[i - 1] : ' ';
    if ((before >= '0' && before <= '9') || before == '.') continue;
    char* end = nullptr;
    const double value = std::strtod(begin + i, &end);
    if (!std::isfinite(value) || std::fabs(value) > kMaxNumber) return false;
    if (end > begin + i) i = static_cast<std::size_t>(end - begin) - 1;
  }
  return true;
}

bool within_element_bounds(const NSVGimage& image) {
  std::size_t shapes = 0;
  std::size_t points = 0;
  for (const NSVGshape* shape = image.shapes; shape != nullptr; shape = shape->next) {
    if (++shapes > kMaxShapes) return false;
    for (const NSVGpath* path = shape->paths; path != nullptr; path = path->next) {
      points += static_cast<std::size_t>(std::max(path->npts, 0));
      if (points > kMaxPoints) return false;
    }
  }
  return true;
}

// NanoSVG's rasteriser reads a gradient's first 256 stops when it has one, and the stop before its
// first when it has none. A gradient of one stop paints that stop's colour, one of none paints
// nothing: they are given those paints before the picture is drawn.
void settle_short_gradient(NSVGpaint& paint) {
  if (paint.type != NSVG_PAINT_LINEAR_GRADIENT && paint.type != NSVG_PAINT_RADIAL_GRADIENT) return;
  NSVGgradient* gradient = paint.gradient;
  if (gradient->nstops > 1) return;
  const bool one = gradient->nstops == 1;
  const unsigned int colour = one ? gradient->stops[0].color : 0;
  std::free(gradient);
  paint.type = one ? NSVG_PAINT_COLOR : NSVG_PAINT_NONE;
  paint.color = colour;
}

void settle_short_gradients(NSVGimage& image) {
  for (NSVGshape* shape = image.shapes; shape != nullptr; shape = shape->next) {
    settle_short_gradient(shape->fill);
    settle_short_gradient(shape->stroke);
  }
}

// The rasteriser turns the placed points into int: each must stay well inside int's range.
bool placed_within_bounds(const NSVGimage& image, float scale, float left, float top) {
  constexpr float kMaxPlaced = 1e7f;
  const auto fits = [&](float value) { return std::isfinite(value) && std::fabs(value) <= kMaxPlaced; };
  for (const NSVGshape* shape = image.shapes; shape != nullptr; shape = shape->next) {
    if (!fits(shape->strokeWidth * scale)) return false;
    for (const NSVGpath* path = shape->paths; path != nullptr; path = path->next) {
      for (int i = 0; i < path->npts; ++i) {
        if (!fits(path->pts[i * 2] * scale + left) || !fits(path->pts[i * 2 + 1] * scale + top)) return false;
      }
    }
  }
  return true;
}

}  // namespace

bool svg_rasteriser_available() { return true; }

Result<DecodedImage> rasterise_svg(std::span<const std::uint8_t> bytes, int width, int height) {
  // The parser writes into its input and needs it terminated.
  std::string text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (!closes_its_root(text)) return make_error("unreadable SVG picture");
  if (!numbers_within_bounds(text)) return make_error("SVG picture too complex");
  // NanoSVG reads a "url(" value up to its ")" or 63 bytes, past the end of an unclosed one: the
  // text is followed by as many zero bytes, so that it never reads past the buffer.
  text.append(kUrlReach, '\0');
  const std::unique_ptr<NSVGimage, ImageDeleter> image(nsvgParse(text.data(), "px", kDotsPerInch));
  if (!image) return make_error("unreadable SVG picture");
  if (!within_element_bounds(*image)) return make_error("SVG picture too complex");
  settle_short_gradients(*image);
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
  if (width > kMaxImageSide || height > kMaxImageSide ||
      static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) > kMaxImagePixels) {
    return make_error("picture too large");
  }

  // Fitted and centred in the target, as a viewer places a document in its viewport.
  const float scale = std::min(static_cast<float>(width) / natural_width, static_cast<float>(height) / natural_height);
  const float left = (static_cast<float>(width) - natural_width * scale) / 2.0f;
  const float top = (static_cast<float>(height) - natural_height * scale) / 2.0f;
  if (!std::isfinite(scale) || !placed_within_bounds(*image, scale, left, top)) {
    return make_error("SVG picture too complex");
  }
  const std::unique_ptr<NSVGrasterizer, RasterizerDeleter> rasterizer(nsvgCreateRasterizer());
  if (!rasterizer) return make_error("not enough memory for the SVG picture");
  // The rasteriser sorts its edge list for every shape, also one whose edges are all level and so
  // never stored: the list is made before the first shape, so that it is never a null pointer.
  if (rasterizer->edges == nullptr) {
    rasterizer->edges = static_cast<NSVGedge*>(std::malloc(sizeof(NSVGedge) * kFirstEdges));
    if (rasterizer->edges == nullptr) return make_error("not enough memory for the SVG picture");
    rasterizer->cedges = kFirstEdges;
  }
  DecodedImage decoded;
  decoded.width = width;
  decoded.height = height;
  decoded.rgba.assign(static_cast<std::size_t>(width) * height * 4, 0);
  // NanoSVG leaves straight-alpha RGBA, which is what the textures take.
  nsvgRasterize(rasterizer.get(), image.get(), left, top, scale, decoded.rgba.data(), width, height, width * 4);
  return decoded;
}

}  // namespace tolvane::ui
