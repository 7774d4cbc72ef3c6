#pragma once
// Records of the graphics adapters the window could be drawn with.

#include <cstdint>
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
  // What the system knows the adapter by, to make a device on it: a DXGI adapter's LUID; 0 where
  // there is none.
  std::uint64_t system_id = 0;

  friend bool operator==(const GraphicsAdapter&, const GraphicsAdapter&) = default;
};

// The adapters the system lists for Direct3D 12. Windows: the DXGI adapters, in the order of the
// GPU preference (high performance, or minimum power with `low_power`) where the system's DXGI
// factory has one, else in the system's order; then WARP, the software adapter, where the system
// has it and has not listed it already. Software adapters count as CPU, the others discrete or
// integrated by their dedicated memory; each can present when a Direct3D 12 device can be made on
// it (asked without making one). Linux lists none.
std::vector<GraphicsAdapter> system_graphics_adapters(bool low_power);

// The OpenGL record of a context from its GL_VENDOR and GL_RENDERER strings: software
// rasterisers count as CPU, known virtual GPUs as virtual, everything else as other.
GraphicsAdapter adapter_from_gl_strings(std::string_view vendor, std::string_view renderer);

}  // namespace tolvane::platform
