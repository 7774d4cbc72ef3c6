// The OpenGL 3.3 renderer: Dear ImGui's OpenGL 3 back-end on the window's own context.
#include <GLFW/glfw3.h>

#include <algorithm>
#include <string>

#include "backends/imgui_impl_opengl3.h"
#include "imgui.h"
#include "ui/graphics/texture_renderer.h"
#include "window_renderer.h"

namespace tolvane::launcher {
namespace {

// ImGui's OpenGL 3 back-end draws with the 3.3 core context in GLSL "#version 330 core".
constexpr const char* kGlslVersion = "#version 330 core";

// Draws ImGui's frames through the window's own GL context and can copy the finished image back.
// The window is borrowed, not owned, and must outlive this object because the destructor still
// uses it.
class OpenGlRenderer final : public WindowRenderer {
 public:
  // Reads the driver's strings once, so the window's context must already be current here;
  // open_opengl_renderer sees to that. glGetString may return null, which becomes an empty string,
  // since building a std::string from null is undefined.
  explicit OpenGlRenderer(GLFWwindow* window) : window_(window) {
    const auto text = [](GLenum name) {
      const auto* value = reinterpret_cast<const char*>(glGetString(name));
      return std::string(value != nullptr ? value : "");
    };
    adapter_ = platform::adapter_from_gl_strings(text(GL_VENDOR), text(GL_RENDERER));
  }
  ~OpenGlRenderer() override {
    // The back-end frees its GL objects, so its context must be current.
    glfwMakeContextCurrent(window_);
    ImGui_ImplOpenGL3_Shutdown();
  }
  OpenGlRenderer(const OpenGlRenderer&) = delete;
  OpenGlRenderer& operator=(const OpenGlRenderer&) = delete;

  RendererBackend backend() const override { return RendererBackend::OpenGl; }
  platform::GraphicsAdapter adapter() const override { return adapter_; }
  ui::TextureRenderer& textures() override { return ui::opengl_texture_renderer(); }

  void new_frame() override {
    glfwMakeContextCurrent(window_);
    ImGui_ImplOpenGL3_NewFrame();
  }

  // Clears the whole target before ImGui draws over it. Width and height are in pixels, as
  // glViewport expects, and the unnamed last argument is ignored.
  void render(ImDrawData* data, const std::array<float, 4>& background, int width, int height, float) override {
    glViewport(0, 0, width, height);
    glClearColor(background[0], background[1], background[2], background[3]);
    glClear(GL_COLOR_BUFFER_BIT);
    ImGui_ImplOpenGL3_RenderDrawData(data);
  }

  // Reads the back buffer, so call it after render and before present: a swap leaves the back
  // buffer's contents undefined. It does not make the context current itself but relies on
  // new_frame having done so.
  RgbaImage read_back() override {
    int width = 0;
    int height = 0;
    glfwGetFramebufferSize(window_, &width, &height);
    RgbaImage image;
    image.width = std::max(width, 0);
    image.height = std::max(height, 0);
    const auto rows = static_cast<std::size_t>(image.height);
    std::vector<std::uint8_t> bottom_up(static_cast<std::size_t>(image.width) * rows * 4);
    // Rows are packed without padding, matching the stride of width * 4 bytes used below.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottom_up.data());
    const std::size_t row = static_cast<std::size_t>(image.width) * 4;
    image.rgba.resize(bottom_up.size());
    // OpenGL returns the bottom row first, so the rows are reversed. With 3 rows, y = 0 copies
    // source row 2 and y = 2 copies source row 0.
    for (std::size_t y = 0; y < rows; ++y) {
      std::copy_n(bottom_up.begin() + static_cast<std::ptrdiff_t>((rows - 1 - y) * row), row,
                  image.rgba.begin() + static_cast<std::ptrdiff_t>(y * row));
    }
    return image;
  }

  bool present() override {
    glfwSwapBuffers(window_);
    return true;
  }

 private:
  GLFWwindow* window_;
  platform::GraphicsAdapter adapter_;
};

}  // namespace

Result<std::unique_ptr<WindowRenderer>> open_opengl_renderer(GLFWwindow* window) {
  glfwMakeContextCurrent(window);
  // Automatic vertical sync: a frame per display refresh at most.
  glfwSwapInterval(1);
  // The renderer is built only after this succeeds, so its destructor never shuts down a back-end
  // that did not start.
  if (!ImGui_ImplOpenGL3_Init(kGlslVersion)) return make_error("the OpenGL 3 renderer of the GUI could not start");
  return std::unique_ptr<WindowRenderer>(new OpenGlRenderer(window));
}

}  // namespace tolvane::launcher
