#pragma once
// The seam between the window and the graphics API: the textures its draw lists sample. Only the
// renderers' own files (toolkit/opengl_texture_renderer.cpp, toolkit/d3d12_texture_renderer_win32.cpp)
// call the GPU; the glyph texture and the picture cache go through this, so everything above
// builds and tests without a GPU and never knows which back-end draws.

#include <cstdint>

namespace tolvane::ui {

class TextureRenderer {
 public:
  virtual ~TextureRenderer() = default;
  // A new RGBA texture of width x height pixels, rows top to bottom, sampled with linear filtering;
  // the handle is the ImTextureID the draw lists use.
  virtual void* create_texture(int width, int height, const std::uint8_t* rgba) = 0;
  // Gives a texture a new size and all new pixels under the same handle, so that draw lists
  // already recorded with it stay valid.
  virtual void replace_texture(void* texture, int width, int height, const std::uint8_t* rgba) = 0;
  // Replaces the whole-width rows [top, top + rows) of a texture `width` pixels wide.
  virtual void update_rows(void* texture, int width, int top, int rows, const std::uint8_t* rgba) = 0;
  virtual void release_texture(void* texture) = 0;
};

// The textures of the current OpenGL context; every call needs that context current.
TextureRenderer& opengl_texture_renderer();

}  // namespace tolvane::ui
