#pragma once
// The GPU copy of the glyph atlas: an OpenGL texture of our own that ImGui draw lists sample.

#include <cstdint>

#include "imgui.h"

namespace tolvane::ui {

class GlyphAtlas;

class GlyphTexture {
 public:
  GlyphTexture() = default;
  ~GlyphTexture();  // needs the GL context that made the texture to be current
  GlyphTexture(const GlyphTexture&) = delete;
  GlyphTexture& operator=(const GlyphTexture&) = delete;

  // Brings the texture up to date with `atlas` (the changed rows only, unless its size changed)
  // and marks the atlas clean. Call after the frame's text is drawn, before rendering.
  void sync(GlyphAtlas& atlas);

  ImTextureID id() const;

 private:
  std::uint32_t name_ = 0;
  int width_ = 0;
  int height_ = 0;
  std::uint64_t generation_ = ~std::uint64_t{0};
};

}  // namespace tolvane::ui
