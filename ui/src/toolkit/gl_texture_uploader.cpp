// GLFW's header brings the system's OpenGL 1.1 declarations on both systems; nothing newer is used.
#include <GLFW/glfw3.h>

#include <cstdint>

#include "ui/toolkit/image_cache.h"

namespace tolvane::ui {

namespace {

// Puts decoded RGBA images into OpenGL textures and deletes them again. The texture name itself
// travels as the opaque pointer, so both calls need the same OpenGL context (or a sharing one)
// current.
class GlTextureUploader final : public TextureUploader {
 public:
  void* upload(const DecodedImage& image) override {
    GLuint name = 0;
    glGenTextures(1, &name);
    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    glBindTexture(GL_TEXTURE_2D, name);
    // OpenGL's default minifying filter expects mipmaps; with level 0 alone the texture would be
    // incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Unpack settings are context state that other code may have changed; these read rows without
    // padding.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(name));
  }

  void release(void* texture) override {
    const auto name = static_cast<GLuint>(reinterpret_cast<std::uintptr_t>(texture));
    glDeleteTextures(1, &name);
  }
};

}  // namespace

std::unique_ptr<TextureUploader> gl_texture_uploader() { return std::make_unique<GlTextureUploader>(); }

}  // namespace tolvane::ui
