#pragma once
// The GPU copy of the glyph atlas: a texture of our own that the toolkit's draw lists sample, made
// and updated through the renderer seam of ui/graphics/texture_renderer.h.

#include <cstdint>

#include "ui/graphics/texture_renderer.h"

namespace tolvane::ui {

class GlyphAtlas;

class GlyphTexture {
 public:
  explicit GlyphTexture(TextureRenderer& renderer) : renderer_(renderer) {}
  ~GlyphTexture();  // needs the renderer's context (the GL context that made the texture) current
  GlyphTexture(const GlyphTexture&) = delete;
  GlyphTexture& operator=(const GlyphTexture&) = delete;

  // Brings the texture up to date with `atlas` (the changed rows only, unless its size or
  // generation changed) and marks the atlas clean. Call after the frame's text is drawn, before
  // rendering. The first call makes the texture; id() keeps its value after that.
  void sync(GlyphAtlas& atlas);

  // The renderer's handle of the texture (what Gui::set_glyph_texture takes); null before sync.
  void* id() const { return texture_; }

 private:
  TextureRenderer& renderer_;
  void* texture_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  std::uint64_t generation_ = ~std::uint64_t{0};
};

}  // namespace tolvane::ui
