#include "window_native.h"

namespace tolvane::launcher {

// The AT-SPI bridge needs no window of the system's: it serves its own objects on the bus.
void* native_window_handle(GLFWwindow*) { return nullptr; }

}  // namespace tolvane::launcher
