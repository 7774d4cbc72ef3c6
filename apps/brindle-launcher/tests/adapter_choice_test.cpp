/*
 * Checks how a graphics adapter is picked from a list, how it is ranked and how the choice is
 * worded for the log. The expected order compares the back-end first, then the device type under
 * the power preference, and then the position in the list. Adapters that cannot present drop out
 * only when the caller asks for presentation. The adapters are built in memory, so no graphics
 * hardware is needed.
 */
#include "adapter_choice.h"

#include <gtest/gtest.h>

namespace tolvane::launcher {
namespace {

using platform::GraphicsAdapter;
using platform::GraphicsBackend;
using Type = platform::GraphicsDeviceType;

GraphicsAdapter adapter(GraphicsBackend backend, Type type, bool can_present = true) {
  return GraphicsAdapter{"gpu", backend, type, can_present};
}

// A string literal as third argument selects this overload, because array-to-pointer conversion
// ranks above the conversion to bool that the other one would need.
GraphicsAdapter adapter(GraphicsBackend backend, Type type, const char* name) {
  return GraphicsAdapter{name, backend, type, true};
}

constexpr GraphicsBackend kDx12 = GraphicsBackend::Direct3D12;
constexpr GraphicsBackend kGl = GraphicsBackend::OpenGl;

// Each case lists adapters in an order where the expected index shows the rule at work. In the
// first, Direct3D 12 on an integrated GPU at index 1 beats OpenGL on a discrete one at index 0.
TEST(AdapterChoice, TheBackEndOutranksTheDeviceTypeAndTheFirstOfEqualsWins) {
  struct Case {
    const char* name;
    std::vector<GraphicsAdapter> adapters;
    bool low_power;
    std::size_t chosen;
  };
  const Case cases[] = {
      {"dx12 integrated over gl discrete",
       {adapter(kGl, Type::DiscreteGpu), adapter(kDx12, Type::IntegratedGpu)},
       false,
       1},
      {"discrete by default", {adapter(kDx12, Type::IntegratedGpu), adapter(kDx12, Type::DiscreteGpu)}, false, 1},
      {"integrated for low power", {adapter(kDx12, Type::IntegratedGpu), adapter(kDx12, Type::DiscreteGpu)}, true, 0},
      {"first of two discrete", {adapter(kDx12, Type::DiscreteGpu), adapter(kDx12, Type::DiscreteGpu)}, false, 0},
      {"dx12 software over gl discrete", {adapter(kGl, Type::DiscreteGpu), adapter(kDx12, Type::Cpu)}, false, 1},
      {"other after integrated", {adapter(kGl, Type::Other), adapter(kGl, Type::IntegratedGpu)}, false, 1},
      {"other before virtual", {adapter(kGl, Type::VirtualGpu), adapter(kGl, Type::Other)}, false, 1},
      {"virtual before cpu", {adapter(kGl, Type::Cpu), adapter(kGl, Type::VirtualGpu)}, true, 1},
      {"only presenting ones count",
       {adapter(kDx12, Type::DiscreteGpu, false), adapter(kGl, Type::Cpu), adapter(kDx12, Type::Cpu, false)},
       false,
       1},
  };
  for (const Case& c : cases) {
    // The last argument demands an adapter that can present to the window.
    const Result<std::size_t> chosen = select_adapter(c.low_power, c.adapters, true);
    // Stops here on failure, since the next line dereferences the result.
    ASSERT_TRUE(chosen) << c.name;
    EXPECT_EQ(*chosen, c.chosen) << c.name;
  }
  // Without a surface every adapter counts.
  EXPECT_EQ(*select_adapter(false, {adapter(kGl, Type::Cpu), adapter(kDx12, Type::DiscreteGpu, false)}, false), 1u);
}

// Covers an empty list and a list in which no adapter can present; both give the same error. An
// empty list fails even when presenting is not required.
TEST(AdapterChoice, NothingThatCanPresentIsAnError) {
  for (const std::vector<GraphicsAdapter>& adapters :
       {std::vector<GraphicsAdapter>{}, {adapter(kDx12, Type::DiscreteGpu, false), adapter(kGl, Type::Cpu, false)}}) {
    const Result<std::size_t> chosen = select_adapter(false, adapters, true);
    ASSERT_FALSE(chosen);
    EXPECT_EQ(chosen.error(), "no graphics adapter can draw to the window");
  }
  EXPECT_FALSE(select_adapter(false, {}, false));
}

// The key's first part is false for Direct3D 12 and true for OpenGL and Vulkan; false sorts before
// true, so Direct3D 12 leads. The second part is the type's rank, where low power swaps discrete
// and integrated between 1 and 2, while software under low power gets 5.
TEST(AdapterChoice, RanksFollowThePowerPreference) {
  EXPECT_EQ(rank_adapter(false, adapter(kDx12, Type::DiscreteGpu)), (AdapterKey{false, 1}));
  EXPECT_EQ(rank_adapter(true, adapter(kDx12, Type::DiscreteGpu)), (AdapterKey{false, 2}));
  EXPECT_EQ(rank_adapter(false, adapter(kGl, Type::IntegratedGpu)), (AdapterKey{true, 2}));
  EXPECT_EQ(rank_adapter(true, adapter(kGl, Type::IntegratedGpu)), (AdapterKey{true, 1}));
  EXPECT_EQ(rank_adapter(true, adapter(GraphicsBackend::Vulkan, Type::Cpu)), (AdapterKey{true, 5}));
}

// The vendor string appears in parentheses after the OpenGL renderer's name, while the adapter
// built by name alone shows just its back-end there.
TEST(AdapterChoice, TheLogNamesTheAdapterThatDrawsAndItsBackEnd) {
  const GraphicsAdapter gl = platform::adapter_from_gl_strings("Intel", "Mesa Intel(R) UHD Graphics 620");
  EXPECT_EQ(adapter_log_line(gl), "graphics adapter drawing: Mesa Intel(R) UHD Graphics 620 (Intel) (OpenGL)");
  EXPECT_EQ(adapter_log_line(adapter(kDx12, Type::DiscreteGpu, "NVIDIA GeForce MX150")),
            "graphics adapter drawing: NVIDIA GeForce MX150 (Direct3D 12)");
  // A default-constructed adapter reads as unknown, with no back-end after it.
  EXPECT_EQ(adapter_log_line(GraphicsAdapter{}), "graphics adapter drawing: unknown");
}

}  // namespace
}  // namespace tolvane::launcher
