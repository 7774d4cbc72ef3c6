#include "ui/widgets/text_fit_model.h"

#include <vector>

namespace tolvane::ui {
namespace {

bool continuation_byte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

std::string with_ellipsis(std::string_view prefix) {
  while (!prefix.empty() && (prefix.back() == ' ' || prefix.back() == '\t')) prefix.remove_suffix(1);
  std::string shown(prefix);
  shown += kEllipsis;
  return shown;
}

}  // namespace

std::string fit_with_ellipsis(std::string_view text, float max_width,
                              const std::function<float(std::string_view)>& width_of) {
  if (width_of(text) <= max_width) return std::string(text);
  // Every place a character starts, after the first: the prefixes that may be kept.
  std::vector<std::size_t> cuts;
  for (std::size_t i = 1; i < text.size(); ++i) {
    if (!continuation_byte(text[i])) cuts.push_back(i);
  }
  std::size_t low = 0;
  std::size_t high = cuts.size();
  std::string best(kEllipsis);
  while (low < high) {
    const std::size_t mid = low + (high - low) / 2;
    std::string candidate = with_ellipsis(text.substr(0, cuts[mid]));
    if (width_of(candidate) <= max_width) {
      best = std::move(candidate);
      low = mid + 1;
    } else {
      high = mid;
    }
  }
  return best;
}

}  // namespace tolvane::ui
