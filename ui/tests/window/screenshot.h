#pragma once
// What window tests read back: the frame's pixels, checks of single pixels against palette colours,
// and where the PNG screenshots go (TOLVANE_SCREENSHOT_DIR, else the build folder's screenshots/).

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "../test_pictures.h"
#include "ui/graphics/colour.h"
#include "ui/toolkit/geometry.h"

namespace tolvane::ui::testing {

struct Shot {
  std::vector<std::uint8_t> rgba;
  int width = 0;
  int height = 0;
  std::array<int, 3> at(float x, float y) const {
    const std::size_t i =
        (static_cast<std::size_t>(std::floor(y)) * width + static_cast<std::size_t>(std::floor(x))) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2]};
  }
  std::array<int, 3> at(Vec2 p) const { return at(p.x, p.y); }
};

// The opaque colour as it lands in the framebuffer.
inline std::array<int, 3> rgb(Colour colour) { return {red(colour), green(colour), blue(colour)}; }

// Each channel of the pixel at `at` lies within `tolerance` of the colour's.
inline void expect_pixel(const Shot& shot, Vec2 at, Colour colour, const std::string& what, int tolerance = 2) {
  const auto got = shot.at(at.x, at.y);
  const auto want = rgb(colour);
  for (int c = 0; c < 3; ++c) {
    EXPECT_NEAR(got[c], want[c], tolerance) << what << " at (" << at.x << ", " << at.y << ") channel " << c;
  }
}

inline std::filesystem::path screenshot_dir() {
  if (const char* dir = std::getenv("TOLVANE_SCREENSHOT_DIR"); dir != nullptr && *dir != '\0') return dir;
  return TOLVANE_DEFAULT_SCREENSHOT_DIR;
}

// Writes the shot as `name` in the screenshot folder; false when it could not be written.
inline bool write_screenshot(const Shot& shot, const std::string& name) {
  std::filesystem::create_directories(screenshot_dir());
  const std::filesystem::path file = screenshot_dir() / name;
  return stbi_write_png(file.string().c_str(), shot.width, shot.height, 4, shot.rgba.data(), shot.width * 4) != 0;
}

}  // namespace tolvane::ui::testing
