#pragma once
// Which graphics adapter draws the window: among those that can present to it, Direct3D 12 before
// every other back-end, then a discrete GPU (an integrated one under the low-power preference),
// the first of equal candidates.

#include <compare>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "platform/graphics_adapters.h"

namespace tolvane::launcher {

inline constexpr const char* kNoAdapterError = "no graphics adapter can draw to the window";

// Smaller is better; compared field by field.
struct AdapterKey {
  bool not_dx12 = true;
  unsigned type_rank = 0;  // discrete 1 + p, integrated 2 - p, other 3, virtual 4, CPU 5

  friend auto operator<=>(const AdapterKey&, const AdapterKey&) = default;
};

AdapterKey rank_adapter(bool low_power, const platform::GraphicsAdapter& adapter);

// The index of the chosen adapter. With `surface`, only adapters that can present to it count;
// none (or an empty list) is kNoAdapterError.
Result<std::size_t> select_adapter(bool low_power, const std::vector<platform::GraphicsAdapter>& adapters,
                                   bool surface);

// The log line of the adapter that draws the window, with its back-end: "graphics adapter drawing:
// {name} (Direct3D 12)".
std::string adapter_log_line(const platform::GraphicsAdapter& drawing);

}  // namespace tolvane::launcher
