#pragma once
// The system's own handle of a GLFW window, for the platform services that attach to the window
// itself (the Windows accessibility provider answers its WM_GETOBJECT): an HWND on Windows, null
// elsewhere.

struct GLFWwindow;

namespace tolvane::launcher {

void* native_window_handle(GLFWwindow* window);

}  // namespace tolvane::launcher
