#include "platform/graphics_adapters.h"

namespace tolvane::platform {

// There is no Direct3D 12 here; OpenGL's context names its one adapter once it exists.
std::vector<GraphicsAdapter> system_graphics_adapters(bool) { return {}; }

}  // namespace tolvane::platform
