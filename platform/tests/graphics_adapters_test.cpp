#include "platform/graphics_adapters.h"

#include <gtest/gtest.h>

#include "test_helpers.h"

namespace tolvane::platform {
namespace {

TEST(GraphicsAdapters, AnOpenGlContextNamesItsAdapter) {
  struct Case {
    const char* vendor;
    const char* renderer;
    GraphicsDeviceType type;
  };
  const Case cases[] = {
      {"Mesa", "llvmpipe (LLVM 15.0.6, 256 bits)", GraphicsDeviceType::Cpu},
      {"Microsoft Corporation", "GDI Generic", GraphicsDeviceType::Cpu},
      {"Mesa", "virgl (ANGLE)", GraphicsDeviceType::VirtualGpu},
      {"Intel", "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", GraphicsDeviceType::Other},
      {"NVIDIA Corporation", "NVIDIA GeForce RTX 3060/PCIe/SSE2", GraphicsDeviceType::Other},
  };
  for (const Case& c : cases) {
    const GraphicsAdapter adapter = adapter_from_gl_strings(c.vendor, c.renderer);
    EXPECT_EQ(adapter.device_type, c.type) << c.renderer;
    EXPECT_EQ(adapter.backend, GraphicsBackend::OpenGl);
    EXPECT_TRUE(adapter.can_present);
    EXPECT_EQ(adapter.name, std::string(c.renderer) + " (" + c.vendor + ")");
  }
}

TEST(GraphicsAdapters, TheSystemListHoldsNamedAdaptersOnWindowsOnly) {
  const std::vector<GraphicsAdapter> adapters = system_graphics_adapters();
  if (!test::kWindows) {
    EXPECT_TRUE(adapters.empty());
    return;
  }
  // Wine and every Windows list at least the software adapter.
  EXPECT_FALSE(adapters.empty());
  for (const GraphicsAdapter& adapter : adapters) {
    EXPECT_FALSE(adapter.name.empty());
    EXPECT_EQ(adapter.backend, GraphicsBackend::OpenGl);
  }
}

}  // namespace
}  // namespace tolvane::platform
