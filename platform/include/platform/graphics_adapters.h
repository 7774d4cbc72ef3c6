#pragma once
// Records of the graphics adapters the window could be drawn with.

#include <string>
#include <string_view>
#include <vector>

namespace tolvane::platform {

// The renderer back-end an adapter is reached through.
enum class GraphicsBackend { None, Vulkan, Metal, Direct3D12, OpenGl, BrowserWebGpu };

enum class GraphicsDeviceType { Other, IntegratedGpu, DiscreteGpu, VirtualGpu, Cpu };

struct GraphicsAdapter {
  std::string name;
  GraphicsBackend backend = GraphicsBackend::None;
  GraphicsDeviceType device_type = GraphicsDeviceType::Other;
  bool can_present = true;  // it can draw to the window's surface

  friend bool operator==(const GraphicsAdapter&, const GraphicsAdapter&) = default;
};

// The adapters the system lists, each reached through OpenGL, the window's renderer. Windows:
// every DXGI adapter, software adapters as CPU, the others discrete or integrated by their
// dedicated memory. (No Direct3D 12 device is made to ask: under Wine that probe can abort the
// process.) Linux lists none: an OpenGL context's own record (adapter_from_gl_strings) stands for
// its adapter.
std::vector<GraphicsAdapter> system_graphics_adapters();

// The OpenGL record of a context from its GL_VENDOR and GL_RENDERER strings: software
// rasterisers count as CPU, known virtual GPUs as virtual, everything else as other.
GraphicsAdapter adapter_from_gl_strings(std::string_view vendor, std::string_view renderer);

}  // namespace tolvane::platform
