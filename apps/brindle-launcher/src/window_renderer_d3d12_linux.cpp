/*
 * Fails every request for a Direct3D 12 renderer with the same error, ignoring window, adapter and
 * switches.
 */
#include "window_renderer.h"

namespace tolvane::launcher {

Result<std::unique_ptr<WindowRenderer>> open_d3d12_renderer(GLFWwindow*, const platform::GraphicsAdapter&,
                                                            const RendererSwitches&) {
  return make_error("Direct3D 12 is not available on this system");
}

}  // namespace tolvane::launcher
