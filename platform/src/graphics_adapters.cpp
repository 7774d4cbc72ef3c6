/*
 * Builds an adapter record from the strings an OpenGL driver reports, telling software and virtual
 * adapters by words in the renderer string.
 */
#include "platform/graphics_adapters.h"

#include <array>

namespace tolvane::platform {

GraphicsAdapter adapter_from_gl_strings(std::string_view vendor, std::string_view renderer) {
  // Mesa's software rasterisers and the generic GDI driver of Windows.
  constexpr std::array<std::string_view, 5> kSoftware = {"llvmpipe", "softpipe", "SWR", "Software Rasterizer",
                                                         "GDI Generic"};
  constexpr std::array<std::string_view, 4> kVirtual = {"virgl", "SVGA3D", "VirtualBox", "Parallels"};
  GraphicsAdapter adapter;
  adapter.name = std::string(renderer);
  // "llvmpipe" from vendor "Mesa" becomes "llvmpipe (Mesa)".
  if (!vendor.empty()) adapter.name += " (" + std::string(vendor) + ")";
  adapter.backend = GraphicsBackend::OpenGl;
  for (std::string_view word : kSoftware) {
    if (renderer.find(word) != std::string_view::npos) adapter.device_type = GraphicsDeviceType::Cpu;
  }
  // Runs second, so a renderer such as "virgl (llvmpipe)" ends as VirtualGpu. The search is
  // case-sensitive, and without a match device_type keeps its default.
  for (std::string_view word : kVirtual) {
    if (renderer.find(word) != std::string_view::npos) adapter.device_type = GraphicsDeviceType::VirtualGpu;
  }
  return adapter;
}

}  // namespace tolvane::platform
