#pragma once
// Helpers shared by the run splitting and the paragraph layout.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane::bidi::detail {

// With a right-to-left paragraph, right-to-left runs sit at level 1 and left-to-right runs at 2;
// with a left-to-right paragraph, at 1 and 0.
inline int run_level(bool rtl, bool base_rtl) {
  if (base_rtl) return rtl ? 1 : 2;
  return rtl ? 1 : 0;
}

// Positions in visual order: from the highest level down to 1, every maximal stretch (in the
// current order) at that level or above is reversed.
std::vector<std::size_t> order_by_levels(const std::vector<int>& levels);

}  // namespace tolvane::bidi::detail
