#pragma once
// What draws the window's GUI: Direct3D 12 (Windows) or OpenGL 3 (Windows and Linux), chosen when
// the window opens. The window and the toolkit's textures go through this; nothing above them
// knows which back-end draws.

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "platform/environment.h"
#include "platform/graphics_adapters.h"
#include "png_image.h"

struct GLFWwindow;
struct ImDrawData;

namespace tolvane::ui {
class TextureRenderer;
}

namespace tolvane::launcher {

enum class RendererBackend { Direct3D12, OpenGl };

// The renderer's environment switches, under the program's own names.
inline constexpr const char* kRendererShaderCompilerVariable = "TOLVANE_RENDERER_SHADER_COMPILER";
inline constexpr const char* kRendererPresentationVariable = "TOLVANE_RENDERER_PRESENTATION";

struct RendererSwitches {
  // The back-ends the back-end switch names, in its order; none: Direct3D 12 where the system has
  // it, then OpenGL, chosen by select_adapter.
  std::vector<RendererBackend> backends;
  // The DLL that compiles Direct3D 12's shaders (it exports D3DCompile); the one that ships with
  // Windows by default.
  std::string shader_compiler = "d3dcompiler_47.dll";
  // A window-handle swap chain in place of a composition one.
  bool window_handle_presentation = false;
  // For tests: every Direct3D 12 device fails to be made, as on a machine whose driver cannot.
  bool fail_d3d12_device = false;
};

// The switches from the environment: the back-end switch ("d3d12", "opengl" or both, separated by
// commas), the shader-compiler switch ("fxc", the default, or a DLL that exports D3DCompile) and
// the presentation switch ("composition", the default, or "window-handle"). `warnings` gets one
// line for every value that is not understood and was left out.
RendererSwitches renderer_switches(const platform::EnvironmentLookup& environment, std::vector<std::string>& warnings);

// One way to draw the window, in the order they are tried.
struct RendererAttempt {
  RendererBackend backend = RendererBackend::OpenGl;
  platform::GraphicsAdapter adapter;  // for OpenGL a stand-in until its context names its own
};

// The ways to try: with no back-ends named and a low-power preference, the adapter select_adapter
// chooses among the system's Direct3D 12 adapters and OpenGL, then OpenGL when that was Direct3D
// 12; with back-ends named, those, Direct3D 12 on the first adapter that can present. Empty when
// nothing could draw.
std::vector<RendererAttempt> renderer_attempts(const RendererSwitches& switches, std::optional<bool> low_power,
                                               const std::vector<platform::GraphicsAdapter>& system);

// The record OpenGL stands in with before its context exists.
platform::GraphicsAdapter opengl_candidate();

class WindowRenderer {
 public:
  virtual ~WindowRenderer() = default;
  virtual RendererBackend backend() const = 0;
  // The adapter that draws.
  virtual platform::GraphicsAdapter adapter() const = 0;
  // The textures the frames' draw lists sample.
  virtual ui::TextureRenderer& textures() = 0;
  // Before the GUI's frame starts.
  virtual void new_frame() = 0;
  // Draws the frame over `background` into a back buffer of `width` by `height` pixels; the draw
  // data is in points, `pixels_per_point` pixels each.
  virtual void render(ImDrawData* data, const std::array<float, 4>& background, int width, int height,
                      float pixels_per_point) = 0;
  // The frame just rendered, before it is shown; for tests' screenshots.
  virtual RgbaImage read_back() = 0;
  // Shows the frame; false once the device is lost, after which nothing more is drawn.
  virtual bool present() = 0;
};

// OpenGL 3.3 on the window's context (the window made with an OpenGL context); the error says why not.
Result<std::unique_ptr<WindowRenderer>> open_opengl_renderer(GLFWwindow* window);

// Direct3D 12 on `adapter` (by its system_id), presenting to the window (made without a client
// API); the error says why not. Not available on Linux.
Result<std::unique_ptr<WindowRenderer>> open_d3d12_renderer(GLFWwindow* window,
                                                            const platform::GraphicsAdapter& adapter,
                                                            const RendererSwitches& switches);

}  // namespace tolvane::launcher
