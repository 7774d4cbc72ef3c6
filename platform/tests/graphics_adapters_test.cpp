/*
 * Checks how graphics adapters are described, once from the vendor and renderer strings of an
 * OpenGL context and once from the system's own list. The first test feeds in fixed strings and
 * needs no graphics hardware. The second asks the running system, so it can only check rules that
 * hold for any machine.
 */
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
  // The vendor alone doesn't decide the type: "Mesa" stands for both a Cpu and a VirtualGpu row,
  // and the Intel renderer also contains "Mesa" yet gives Other.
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

TEST(GraphicsAdapters, TheSystemListsItsDirect3D12AdaptersOnWindowsOnly) {
  for (const bool low_power : {false, true}) {
    const std::vector<GraphicsAdapter> adapters = system_graphics_adapters(low_power);
    if (!test::kWindows) {
      EXPECT_TRUE(adapters.empty());
      continue;
    }
    // Wine and every Windows list at least one adapter, each once, known by its LUID.
    ASSERT_FALSE(adapters.empty());
    for (std::size_t i = 0; i < adapters.size(); ++i) {
      EXPECT_FALSE(adapters[i].name.empty());
      EXPECT_EQ(adapters[i].backend, GraphicsBackend::Direct3D12);
      EXPECT_NE(adapters[i].system_id, 0u) << adapters[i].name;
      // Comparing only with earlier entries checks each pair once.
      for (std::size_t j = 0; j < i; ++j) EXPECT_NE(adapters[i].system_id, adapters[j].system_id);
    }
  }
}

}  // namespace
}  // namespace tolvane::platform
