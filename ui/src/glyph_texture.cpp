#include "ui/glyph_texture.h"

// GLFW's header brings the system's OpenGL 1.1 declarations on both systems; nothing newer is used.
#include <GLFW/glfw3.h>

#include <cstdint>

#include "ui/glyph_cache.h"

namespace tolvane::ui {

GlyphTexture::~GlyphTexture() {
  if (name_ != 0) {
    const GLuint name = name_;
    glDeleteTextures(1, &name);
  }
}

void GlyphTexture::sync(GlyphAtlas& atlas) {
  if (name_ == 0) {
    GLuint name = 0;
    glGenTextures(1, &name);
    name_ = name;
  }
  GLint previous = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
  glBindTexture(GL_TEXTURE_2D, name_);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  if (atlas.generation() != generation_ || atlas.width() != width_ || atlas.height() != height_) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, atlas.width(), atlas.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 atlas.pixels().data());
    width_ = atlas.width();
    height_ = atlas.height();
    generation_ = atlas.generation();
  } else if (atlas.dirty_top() < atlas.dirty_bottom()) {
    const int top = atlas.dirty_top();
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, top, atlas.width(), atlas.dirty_bottom() - top, GL_RGBA,
                    GL_UNSIGNED_BYTE, atlas.pixels().data() + static_cast<std::size_t>(top) * atlas.width() * 4);
  }
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
  atlas.mark_clean();
}

ImTextureID GlyphTexture::id() const {
  return reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(name_));
}

}  // namespace tolvane::ui
