#pragma once
// A real GL 3.3 window with an ImGui context on its OpenGL 3 back-end, for tests that draw and read
// the pixels back. The pointer is kept outside the window, so nothing drawn is hovered.

#include <GLFW/glfw3.h>

#include <cfloat>
#include <cstdint>
#include <vector>

#include "backends/imgui_impl_glfw.h"
#include "backends/imgui_impl_opengl3.h"
#include "imgui.h"
#include "platform/window_libraries.h"
#include "ui/text/glyph_cache.h"
#include "ui/text/glyph_texture.h"

namespace tolvane::ui::testing {

class TestWindow {
 public:
  TestWindow(int width, int height) {
    // Every test starts and ends GLFW anew.
    if (!platform::keep_window_libraries_loaded() || glfwInit() != GLFW_TRUE) return;
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_RESIZABLE, GLFW_FALSE);
    window_ = glfwCreateWindow(width, height, "test", nullptr, nullptr);
    if (window_ == nullptr) return;
    glfwMakeContextCurrent(window_);
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;
    ready_ = ImGui_ImplGlfw_InitForOpenGL(window_, false) && ImGui_ImplOpenGL3_Init("#version 330 core");
  }
  ~TestWindow() {
    if (ImGui::GetCurrentContext() != nullptr) {
      ImGui_ImplOpenGL3_Shutdown();
      ImGui_ImplGlfw_Shutdown();
      ImGui::DestroyContext();
    }
    if (window_ != nullptr) glfwDestroyWindow(window_);
    glfwTerminate();
  }
  TestWindow(const TestWindow&) = delete;
  TestWindow& operator=(const TestWindow&) = delete;

  bool ready() const { return ready_; }
  GLFWwindow* handle() const { return window_; }

  // One frame: `draw` adds to the draw lists, then the glyph texture catches up and it renders onto
  // `clear` (0xRRGGBB).
  template <typename Draw>
  void render(Draw draw, GlyphTexture& texture, GlyphAtlas& atlas, std::uint32_t clear = 0x000000) {
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplGlfw_NewFrame();
    ImGui::GetIO().MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
    ImGui::NewFrame();
    draw();
    ImGui::Render();
    texture.sync(atlas);
    int width = 0;
    int height = 0;
    glfwGetFramebufferSize(window_, &width, &height);
    glViewport(0, 0, width, height);
    glClearColor(static_cast<float>((clear >> 16) & 0xFF) / 255.0f, static_cast<float>((clear >> 8) & 0xFF) / 255.0f,
                 static_cast<float>(clear & 0xFF) / 255.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
  }

  // The back buffer as RGBA, top row first.
  std::vector<std::uint8_t> read_rgba(int& width, int& height) {
    glfwGetFramebufferSize(window_, &width, &height);
    std::vector<std::uint8_t> bottom_up(static_cast<std::size_t>(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottom_up.data());
    std::vector<std::uint8_t> rgba(bottom_up.size());
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    for (int y = 0; y < height; ++y) {
      std::copy_n(bottom_up.begin() + static_cast<std::ptrdiff_t>((height - 1 - y) * row), row,
                  rgba.begin() + static_cast<std::ptrdiff_t>(y * row));
    }
    return rgba;
  }

  // The back buffer's brightness (green channel), top row first.
  std::vector<std::uint8_t> read_back(int& width, int& height) {
    const std::vector<std::uint8_t> rgba = read_rgba(width, height);
    std::vector<std::uint8_t> grey(rgba.size() / 4);
    for (std::size_t i = 0; i < grey.size(); ++i) grey[i] = rgba[i * 4 + 1];
    return grey;
  }

 private:
  GLFWwindow* window_ = nullptr;
  bool ready_ = false;
};

}  // namespace tolvane::ui::testing
