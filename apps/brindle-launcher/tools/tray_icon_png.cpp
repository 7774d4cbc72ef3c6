// Draws the launcher's mark (the shapes of native/src/model/icons/tolvane.svg) as the tray icon:
// 64 by 64 RGBA pixels, each the average of 8 × 8 samples, written as a PNG file.
//
//   tray_icon_png <output.png>
//
// The program embeds the file it wrote (src/tray_icon.png); run it again after changing a shape.

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb_image_write.h>

namespace {

constexpr int kSize = 64;
constexpr int kSamples = 8;  // per axis and pixel

struct Colour {
  float r, g, b;
};

constexpr Colour hex(std::uint32_t rgb) {
  return {static_cast<float>((rgb >> 16) & 0xFF) / 255.0F, static_cast<float>((rgb >> 8) & 0xFF) / 255.0F,
          static_cast<float>(rgb & 0xFF) / 255.0F};
}

struct RoundedRect {
  float x, y, width, height, radius;

  bool contains(float px, float py) const {
    if (px < x || py < y || px > x + width || py > y + height) return false;
    // Distance from the nearest inner corner centre, where the point lies in a corner square.
    const float cx = std::fmin(std::fmax(px, x + radius), x + width - radius);
    const float cy = std::fmin(std::fmax(py, y + radius), y + height - radius);
    const float dx = px - cx;
    const float dy = py - cy;
    return dx * dx + dy * dy <= radius * radius;
  }
};

struct Point {
  float x, y;
};

// Even-odd rule.
bool polygon_contains(const std::vector<Point>& polygon, float px, float py) {
  bool inside = false;
  for (std::size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
    const Point& a = polygon[i];
    const Point& b = polygon[j];
    if ((a.y > py) != (b.y > py) && px < (b.x - a.x) * (py - a.y) / (b.y - a.y) + a.x) inside = !inside;
  }
  return inside;
}

// The colour of the topmost shape under one sample point, or none.
bool sample(float px, float py, Colour& out) {
  static const std::vector<Point> arrow = {{40.5F, 37}, {44.5F, 37}, {44.5F, 41}, {48, 41},
                                           {42.5F, 47}, {37, 41},    {40.5F, 41}};
  static const std::array<RoundedRect, 3> white_tiles = {RoundedRect{14, 14, 15, 15, 4}, RoundedRect{35, 14, 15, 15, 4},
                                                         RoundedRect{14, 35, 15, 15, 4}};
  const RoundedRect background{0, 0, 64, 64, 14};
  const RoundedRect inside_border{3, 3, 58, 58, 11};  // the 3-unit stroke's inner edge
  const RoundedRect blue_tile{35, 35, 15, 15, 4};
  if (!background.contains(px, py)) return false;
  if (polygon_contains(arrow, px, py)) {
    out = hex(0x194B82);
  } else if (blue_tile.contains(px, py)) {
    out = hex(0x82BEFF);
  } else if (white_tiles[0].contains(px, py) || white_tiles[1].contains(px, py) || white_tiles[2].contains(px, py)) {
    out = hex(0xFFFFFF);
  } else if (!inside_border.contains(px, py)) {
    out = hex(0x498FD2);
  } else {
    out = hex(0x2370B4);
  }
  return true;
}

std::uint8_t byte(float value) {
  return static_cast<std::uint8_t>(std::lround(std::fmin(std::fmax(value, 0.0F), 1.0F) * 255.0F));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <output.png>\n", argv[0]);
    return 2;
  }
  std::vector<std::uint8_t> pixels(kSize * kSize * 4);
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      // Colours summed with their coverage, so that the edge pixels keep the shape's colour and
      // only their alpha falls off (straight, not premultiplied, alpha).
      float r = 0, g = 0, b = 0;
      int covered = 0;
      for (int sy = 0; sy < kSamples; ++sy) {
        for (int sx = 0; sx < kSamples; ++sx) {
          Colour c{};
          if (sample(x + (sx + 0.5F) / kSamples, y + (sy + 0.5F) / kSamples, c)) {
            r += c.r;
            g += c.g;
            b += c.b;
            ++covered;
          }
        }
      }
      std::uint8_t* out = &pixels[(y * kSize + x) * 4];
      if (covered > 0) {
        out[0] = byte(r / covered);
        out[1] = byte(g / covered);
        out[2] = byte(b / covered);
      }
      out[3] = byte(static_cast<float>(covered) / (kSamples * kSamples));
    }
  }
  if (stbi_write_png(argv[1], kSize, kSize, 4, pixels.data(), kSize * 4) == 0) {
    std::fprintf(stderr, "couldn't write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
