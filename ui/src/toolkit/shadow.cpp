#include "ui/toolkit/shadow.h"

#include <algorithm>
#include <cmath>

namespace tolvane::ui {

std::vector<ShadowLayer> shadow_layers(const Rect& rect, const Shadow& shadow) {
  std::vector<ShadowLayer> layers;
  if (alpha(shadow.colour) == 0) return layers;
  const Rect base = rect.translate(shadow.offset);
  const int count = std::max(1, static_cast<int>(std::ceil(shadow.blur / 4.0f)));
  const Colour each = scale_colour(shadow.colour, 1.0f / static_cast<float>(count));
  // Outermost first, so that each layer is painted over the larger ones.
  for (int k = count - 1; k >= 0; --k) {
    const float grow = shadow.spread + shadow.blur * (static_cast<float>(k + 1) / count - 0.5f);
    layers.push_back({base.expand(grow), each});
  }
  return layers;
}

}  // namespace tolvane::ui
