// The reference of the idle benchmark: a bare Dear ImGui window on GLFW and OpenGL 3.3, linked with
// nothing else, opened the way the launcher opens its own (same size, no system frame, one swap per
// refresh) and drawing a frame only when an event arrives.
//
// bare_window [seconds]   runs that long (default 60), or until the window is closed
//
// With TOLVANE_REPORT_FIRST_FRAME set it prints "first frame <CPU seconds>" once its first frame is
// shown and "first drawn frame <CPU seconds>" once it has shown the first frame that draws its
// window (the condition the launcher reports it on: the frame's draw data has vertices), for the
// idle benchmark's start. Dear ImGui hides a new window for its first frame, so that frame draws
// only the cleared background; the window does not wait for an event before the frame that shows
// its content, as the launcher does not either.

#include <GLFW/glfw3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <utility>

#include "backends/imgui_impl_glfw.h"
#include "backends/imgui_impl_opengl3.h"
#include "imgui.h"

namespace {

constexpr int kWidth = 1120;
constexpr int kHeight = 760;
constexpr double kDefaultSeconds = 60.0;

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : kDefaultSeconds;
  if (glfwInit() != GLFW_TRUE) {
    std::fputs("bare_window: GLFW could not start\n", stderr);
    return 1;
  }
  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
  glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
  glfwWindowHint(GLFW_DECORATED, GLFW_FALSE);
  GLFWwindow* window = glfwCreateWindow(kWidth, kHeight, "bare", nullptr, nullptr);
  if (window == nullptr) {
    std::fputs("bare_window: no OpenGL 3.3 window\n", stderr);
    glfwTerminate();
    return 1;
  }
  glfwMakeContextCurrent(window);
  glfwSwapInterval(1);
  ImGui::CreateContext();
  ImGui::GetIO().IniFilename = nullptr;
  ImGui_ImplGlfw_InitForOpenGL(window, true);
  ImGui_ImplOpenGL3_Init("#version 330 core");

  bool report_first_frame = std::getenv("TOLVANE_REPORT_FIRST_FRAME") != nullptr;
  bool report_first_drawn = report_first_frame;
  bool drawn = false;
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (glfwWindowShouldClose(window) != GLFW_TRUE) {
    const double left = std::chrono::duration<double>(end - std::chrono::steady_clock::now()).count();
    if (left <= 0.0) break;
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplGlfw_NewFrame();
    ImGui::NewFrame();
    ImGui::Begin("bare");
    ImGui::Text("a bare Dear ImGui window");
    ImGui::End();
    ImGui::Render();
    int width = 0;
    int height = 0;
    glfwGetFramebufferSize(window, &width, &height);
    glViewport(0, 0, width, height);
    glClearColor(0.07f, 0.075f, 0.086f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    glfwSwapBuffers(window);
    const bool drew_window = ImGui::GetDrawData()->TotalVtxCount > 0;
    if (report_first_frame || (report_first_drawn && drew_window)) {
      const double cpu_seconds = static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
      if (std::exchange(report_first_frame, false)) std::printf("first frame %.6f\n", cpu_seconds);
      if (report_first_drawn && drew_window) {
        report_first_drawn = false;
        std::printf("first drawn frame %.6f\n", cpu_seconds);
      }
      std::fflush(stdout);
    }
    // Until its window has been drawn once, the next frame follows at once.
    drawn = drawn || drew_window;
    if (!drawn) {
      glfwPollEvents();
      continue;
    }
    glfwWaitEventsTimeout(left);
  }
  ImGui_ImplOpenGL3_Shutdown();
  ImGui_ImplGlfw_Shutdown();
  ImGui::DestroyContext();
  glfwDestroyWindow(window);
  glfwTerminate();
  return 0;
}
