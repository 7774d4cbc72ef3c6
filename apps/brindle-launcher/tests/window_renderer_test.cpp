// Which renderer draws the window on the adapter lists real machines give, and what the renderer's
// switches make of the environment.

#include "window_renderer.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace tolvane::launcher {
namespace {

using platform::GraphicsAdapter;
using platform::GraphicsBackend;
using Type = platform::GraphicsDeviceType;

// Builds a Direct3D 12 adapter for the lists below. can_present defaults to true, so only the old
// driver's entry has to pass false. The ids differ from one entry to the next, which lets a test
// tell which adapter was picked without its name.
GraphicsAdapter dx12(const char* name, Type type, std::uint64_t id, bool can_present = true) {
  return GraphicsAdapter{name, GraphicsBackend::Direct3D12, type, can_present, id};
}

// What the system's DXGI lists on a few kinds of machine, in its high-performance order.
const std::vector<GraphicsAdapter> kHybridLaptop = {
    dx12("NVIDIA GeForce RTX 3050 Laptop GPU", Type::DiscreteGpu, 0x10),
    dx12("Intel(R) UHD Graphics", Type::IntegratedGpu, 0x11),
    dx12("Microsoft Basic Render Driver", Type::Cpu, 0x12),
};
// Minimum-power order: the integrated GPU first.
const std::vector<GraphicsAdapter> kHybridLaptopLowPower = {kHybridLaptop[1], kHybridLaptop[0], kHybridLaptop[2]};
// The only adapter here is of type Cpu, so a Direct3D 12 attempt for this list can only be the
// software one.
const std::vector<GraphicsAdapter> kVirtualMachine = {
    dx12("Microsoft Basic Render Driver", Type::Cpu, 0x20),
};
// Wine's DXGI on Vulkan through Mesa's lavapipe: a CPU device it reports as a GPU of its own.
const std::vector<GraphicsAdapter> kWineLavapipe = {
    dx12("llvmpipe (LLVM 15.0.6, 256 bits)", Type::IntegratedGpu, 0x30),
};
// An old driver that lists its GPU but cannot make a Direct3D 12 device on it.
const std::vector<GraphicsAdapter> kNoDirect3D12 = {
    dx12("AMD Radeon HD 6570", Type::DiscreteGpu, 0x40, false),
};

// Flattens the attempts to one text each, so that a single comparison covers their number, order,
// back end and adapter, and a failure prints readable lists. The system_id is dropped here and
// needs its own check.
std::vector<std::string> names(const std::vector<RendererAttempt>& attempts) {
  std::vector<std::string> out;
  for (const RendererAttempt& attempt : attempts) {
    // Any back end other than Direct3D 12 gets the "gl " prefix. The OpenGL attempt carries an
    // adapter named "OpenGL", hence "gl OpenGL" in the expected lists.
    out.push_back((attempt.backend == RendererBackend::Direct3D12 ? "d3d12 " : "gl ") + attempt.adapter.name);
  }
  return out;
}

TEST(RendererAttempts, TheChosenDirect3D12AdapterComesFirstAndOpenGlAfterIt) {
  struct Case {
    const char* what;
    std::vector<GraphicsAdapter> system;
    // Three states: true asks for low power, false for high performance, and nullopt means that no
    // selector is given.
    std::optional<bool> low_power;
    // Empty leaves both back ends open, Direct3D 12 first. A non-empty list both restricts the
    // attempts and sets their order.
    std::vector<RendererBackend> backends;
    // May be empty: with Direct3D 12 alone named and no adapter able to present, nothing is left
    // to try, not even OpenGL.
    std::vector<std::string> want;
  };
  const std::vector<Case> cases = {
      {"hybrid laptop, high performance",
       kHybridLaptop,
       false,
       {},
       {"d3d12 NVIDIA GeForce RTX 3050 Laptop GPU", "gl OpenGL"}},
      {"hybrid laptop, low power", kHybridLaptopLowPower, true, {}, {"d3d12 Intel(R) UHD Graphics", "gl OpenGL"}},
      // The selector decides, not the system's order.
      {"hybrid laptop listed low power first, high performance",
       kHybridLaptopLowPower,
       false,
       {},
       {"d3d12 NVIDIA GeForce RTX 3050 Laptop GPU", "gl OpenGL"}},
      {"virtual machine: WARP outranks OpenGL",
       kVirtualMachine,
       false,
       {},
       {"d3d12 Microsoft Basic Render Driver", "gl OpenGL"}},
      {"Wine on lavapipe", kWineLavapipe, false, {}, {"d3d12 llvmpipe (LLVM 15.0.6, 256 bits)", "gl OpenGL"}},
      {"no adapter makes a device", kNoDirect3D12, false, {}, {"gl OpenGL"}},
      {"Linux lists none", {}, false, {}, {"gl OpenGL"}},
      // No selector: the renderer's own order, the system's first adapter that can present.
      {"no selector", kHybridLaptopLowPower, std::nullopt, {}, {"d3d12 Intel(R) UHD Graphics", "gl OpenGL"}},
      {"back-end switch: OpenGL", kHybridLaptop, std::nullopt, {RendererBackend::OpenGl}, {"gl OpenGL"}},
      {"back-end switch: Direct3D 12",
       kHybridLaptop,
       std::nullopt,
       {RendererBackend::Direct3D12},
       {"d3d12 NVIDIA GeForce RTX 3050 Laptop GPU"}},
      {"back-end switch: Direct3D 12 where none makes a device",
       kNoDirect3D12,
       std::nullopt,
       {RendererBackend::Direct3D12},
       {}},
      {"back-end switch: OpenGL, then Direct3D 12",
       kVirtualMachine,
       std::nullopt,
       {RendererBackend::OpenGl, RendererBackend::Direct3D12},
       {"gl OpenGL", "d3d12 Microsoft Basic Render Driver"}},
  };
  for (const Case& c : cases) {
    // Made afresh for each case, so that only the back-end list differs from the defaults.
    RendererSwitches switches;
    switches.backends = c.backends;
    EXPECT_EQ(names(renderer_attempts(switches, c.low_power, c.system)), c.want) << c.what;
  }
  // The device is made on the chosen adapter: its identity goes with it.
  const std::vector<RendererAttempt> attempts = renderer_attempts({}, true, kHybridLaptop);
  // Stops the test here on an empty list, since indexing the first attempt below would be
  // undefined.
  ASSERT_FALSE(attempts.empty());
  // Low power picks the Intel GPU, id 0x11, although the list puts the NVIDIA one, 0x10, first.
  EXPECT_EQ(attempts[0].adapter.system_id, 0x11u);
}

TEST(RendererSwitches, TheEnvironmentNamesBackEndsCompilerAndPresentation) {
  struct Case {
    // Holds at most one variable per case; the failure label below relies on that to identify the
    // case.
    std::map<std::string, std::string> environment;
    std::vector<RendererBackend> backends;
    std::string compiler;
    bool window_handle;
    // An unknown word costs one warning and is skipped, while the rest still counts:
    // "vulkan,opengl" gives OpenGL and one warning.
    std::size_t warnings;
  };
  // The compiler expected when the variable is unset, when it says "fxc", and when its value is
  // refused, as "dxc" is.
  const std::string fxc = "d3dcompiler_47.dll";
  // In " D3D12 , gl,d3d12" the spaces and letter case are ignored, "gl" stands for OpenGL, and the
  // repeated d3d12 is dropped without a warning, which leaves two back ends in the order first
  // named.
  const std::vector<Case> cases = {
      {{}, {}, fxc, false, 0},
      {{{"TOLVANE_RENDERER_BACKEND", "opengl"}}, {RendererBackend::OpenGl}, fxc, false, 0},
      {{{"TOLVANE_RENDERER_BACKEND", " D3D12 , gl,d3d12"}},
       {RendererBackend::Direct3D12, RendererBackend::OpenGl},
       fxc,
       false,
       0},
      {{{"TOLVANE_RENDERER_BACKEND", "vulkan,opengl"}}, {RendererBackend::OpenGl}, fxc, false, 1},
      {{{"TOLVANE_RENDERER_SHADER_COMPILER", "fxc"}}, {}, fxc, false, 0},
      {{{"TOLVANE_RENDERER_SHADER_COMPILER", "d3dcompiler_46.dll"}}, {}, "d3dcompiler_46.dll", false, 0},
      {{{"TOLVANE_RENDERER_SHADER_COMPILER", "dxc"}}, {}, fxc, false, 1},
      {{{"TOLVANE_RENDERER_PRESENTATION", "window-handle"}}, {}, fxc, true, 0},
      {{{"TOLVANE_RENDERER_PRESENTATION", "composition"}}, {}, fxc, false, 0},
      {{{"TOLVANE_RENDERER_PRESENTATION", "fullscreen"}}, {}, fxc, false, 1},
  };
  for (const Case& c : cases) {
    std::vector<std::string> warnings;
    // The lookup is passed in as a function, so the cases read from their own map and neither
    // depend on nor change the variables of the test process.
    const RendererSwitches got = renderer_switches(
        [&](std::string_view name) -> std::optional<std::string> {
          // This map's find takes a std::string key, and a string_view does not convert to one
          // implicitly.
          const auto found = c.environment.find(std::string(name));
          if (found == c.environment.end()) return std::nullopt;
          return found->second;
        },
        warnings);
    // An empty map has no first element to dereference, so that case gets a fixed label. The
    // others are labelled by the variable's value, not its name.
    const std::string what = c.environment.empty() ? "nothing set" : c.environment.begin()->second;
    EXPECT_EQ(got.backends, c.backends) << what;
    EXPECT_EQ(got.shader_compiler, c.compiler) << what;
    EXPECT_EQ(got.window_handle_presentation, c.window_handle) << what;
    EXPECT_EQ(warnings.size(), c.warnings) << what;
    // None of these variables may turn on the simulated device failure, whatever its value.
    EXPECT_FALSE(got.fail_d3d12_device);
  }
}

}  // namespace
}  // namespace tolvane::launcher
