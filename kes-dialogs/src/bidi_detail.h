#pragma once
// Helpers shared by the run splitting and the paragraph layout.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "bidi/text_engine_seam.h"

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

struct SpaceMetrics {
  float width = 1.0f;   // "a a" minus "aa", at least 1 point
  float height = 0.0f;  // of " ": the least height of a line
};

SpaceMetrics measure_space(TextMeasurer& measurer, const FontId& font);

// The byte ranges of the characters of `text`, in order.
std::vector<std::string_view> characters(std::string_view text);

// Appends `character` with its bracket mirrored; a character that is not one keeps its bytes
// (also ill-formed ones).
void append_mirrored(std::string& out, std::string_view character);

bool has_arabic(std::string_view text);

}  // namespace tolvane::bidi::detail
