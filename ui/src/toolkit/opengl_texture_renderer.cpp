// GLFW's header brings the system's OpenGL 1.1 declarations on both systems; nothing newer is used.
#include <GLFW/glfw3.h>

#include <cstdint>

#include "ui/graphics/texture_renderer.h"

namespace tolvane::ui {

namespace {

GLuint texture_name(void* texture) { return static_cast<GLuint>(reinterpret_cast<std::uintptr_t>(texture)); }

// Binds a texture for the lifetime of the scope and puts the caller's binding back after, so that
// ImGui's renderer finds its state as it left it.
class BoundTexture {
 public:
  explicit BoundTexture(GLuint name) {
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous_);
    glBindTexture(GL_TEXTURE_2D, name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  }
  ~BoundTexture() { glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous_)); }
  BoundTexture(const BoundTexture&) = delete;
  BoundTexture& operator=(const BoundTexture&) = delete;

 private:
  GLint previous_ = 0;
};

class OpenGlTextureRenderer final : public TextureRenderer {
 public:
  void* create_texture(int width, int height, const std::uint8_t* rgba) override {
    GLuint name = 0;
    glGenTextures(1, &name);
    void* texture = reinterpret_cast<void*>(static_cast<std::uintptr_t>(name));
    replace_texture(texture, width, height, rgba);
    return texture;
  }

  void replace_texture(void* texture, int width, int height, const std::uint8_t* rgba) override {
    const BoundTexture bound(texture_name(texture));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  }

  void update_rows(void* texture, int width, int top, int rows, const std::uint8_t* rgba) override {
    const BoundTexture bound(texture_name(texture));
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, top, width, rows, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  }

  void release_texture(void* texture) override {
    const GLuint name = texture_name(texture);
    glDeleteTextures(1, &name);
  }
};

}  // namespace

TextureRenderer& opengl_texture_renderer() {
  // Stateless: every texture's state lives in the GL context.
  static OpenGlTextureRenderer renderer;
  return renderer;
}

}  // namespace tolvane::ui
