#pragma once
// Screenshots of a test window: a few frames rendered until the drawing settles, the back buffer
// read as pixels and kept as a PNG file in $TOLVANE_SCREENSHOT_DIR, else the build tree's
// screenshots folder.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "../test_pictures.h"
#include "test_window.h"
#include "ui/text_engine.h"
#include "ui/toolkit/gui.h"

namespace tolvane::ui::testing {

inline std::filesystem::path screenshot_dir() {
  if (const char* dir = std::getenv("TOLVANE_SCREENSHOT_DIR"); dir != nullptr && *dir != '\0') return dir;
  return TOLVANE_DEFAULT_SCREENSHOT_DIR;
}

struct Shot {
  std::vector<std::uint8_t> rgba;
  int width = 0;
  int height = 0;
  std::array<int, 3> at(float x, float y) const {
    const std::size_t i = (static_cast<std::size_t>(std::floor(y)) * width + static_cast<std::size_t>(std::floor(x))) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2]};
  }
};

// Renders `frame` `frames` times (the first frames measure and fill the glyph cache; the last
// draws as every later frame does), then reads the window and writes it as `file_name`.
template <typename Frame>
Shot settled_screenshot(TestWindow& window, Gui& gui, TextEngine& engine, GlyphTexture& texture, Frame frame,
                        int frames, const std::string& file_name) {
  for (int i = 0; i < frames; ++i) {
    window.render(frame, texture, engine.glyphs().atlas());
    gui.set_glyph_texture(texture.id());
  }
  Shot shot;
  shot.rgba = window.read_rgba(shot.width, shot.height);
  std::filesystem::create_directories(screenshot_dir());
  const std::filesystem::path file = screenshot_dir() / file_name;
  EXPECT_NE(stbi_write_png(file.string().c_str(), shot.width, shot.height, 4, shot.rgba.data(), shot.width * 4), 0)
      << file;
  return shot;
}

}  // namespace tolvane::ui::testing
