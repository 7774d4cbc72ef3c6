/*
 * Ranks graphics adapters and words the log line for the one that draws. select_adapter makes one
 * pass, asks rank_adapter for a key per candidate and keeps the index of the smallest key, so the
 * preference order lives in the key alone.
 */
#include "adapter_choice.h"

namespace tolvane::launcher {

AdapterKey rank_adapter(bool low_power, const platform::GraphicsAdapter& adapter) {
  // p swaps the two GPU ranks: normally discrete gets 1 and integrated 2, under low power discrete
  // gets 2 and integrated 1.
  const unsigned p = low_power ? 1 : 0;
  AdapterKey key;
  // False sorts before true and this field is compared first, so a Direct3D 12 CPU adapter (rank
  // 5) still beats a discrete GPU on Vulkan.
  key.not_dx12 = adapter.backend != platform::GraphicsBackend::Direct3D12;
  switch (adapter.device_type) {
    case platform::GraphicsDeviceType::DiscreteGpu:
      key.type_rank = 1 + p;
      break;
    case platform::GraphicsDeviceType::IntegratedGpu:
      key.type_rank = 2 - p;
      break;
    case platform::GraphicsDeviceType::Other:
      key.type_rank = 3;
      break;
    case platform::GraphicsDeviceType::VirtualGpu:
      key.type_rank = 4;
      break;
    case platform::GraphicsDeviceType::Cpu:
      key.type_rank = 5;
      break;
  }
  return key;
}

Result<std::size_t> select_adapter(bool low_power, const std::vector<platform::GraphicsAdapter>& adapters,
                                   bool surface) {
  // One past the last index means nothing chosen yet; an empty list leaves it so.
  std::size_t best = adapters.size();
  AdapterKey best_key;
  for (std::size_t i = 0; i < adapters.size(); ++i) {
    if (surface && !adapters[i].can_present) continue;
    const AdapterKey key = rank_adapter(low_power, adapters[i]);
    // The strict comparison keeps the earlier adapter on a tie.
    if (best == adapters.size() || key < best_key) {
      best = i;
      best_key = key;
    }
  }
  if (best == adapters.size()) return make_error(kNoAdapterError);
  return best;
}

std::string adapter_log_line(const platform::GraphicsAdapter& drawing) {
  std::string line = "graphics adapter drawing: " + (drawing.name.empty() ? std::string("unknown") : drawing.name);
  switch (drawing.backend) {
    case platform::GraphicsBackend::Direct3D12:
      return line + " (Direct3D 12)";
    case platform::GraphicsBackend::OpenGl:
      return line + " (OpenGL)";
    case platform::GraphicsBackend::Vulkan:
      return line + " (Vulkan)";
    case platform::GraphicsBackend::Metal:
      return line + " (Metal)";
    case platform::GraphicsBackend::BrowserWebGpu:
      return line + " (WebGPU)";
    case platform::GraphicsBackend::None:
      break;
  }
  return line;
}

}  // namespace tolvane::launcher
