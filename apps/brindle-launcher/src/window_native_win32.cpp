/*
 * Gets the window's HWND through GLFW's native access, which the macro before the includes
 * exposes.
 */
#include "window_native.h"

#define GLFW_EXPOSE_NATIVE_WIN32
#include <GLFW/glfw3.h>
#include <GLFW/glfw3native.h>

namespace tolvane::launcher {

void* native_window_handle(GLFWwindow* window) { return glfwGetWin32Window(window); }

}  // namespace tolvane::launcher
