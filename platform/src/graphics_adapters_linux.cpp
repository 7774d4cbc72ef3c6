#include "platform/graphics_adapters.h"

namespace tolvane::platform {

// Mesa offers no adapter list outside a context; the window's context names its one adapter.
std::vector<GraphicsAdapter> system_graphics_adapters() { return {}; }

}  // namespace tolvane::platform
