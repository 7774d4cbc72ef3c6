#pragma once
// Drop shadows as stacked translucent rectangles (Dear ImGui 1.86 draws none). Pure.

#include <vector>

#include "ui/toolkit/geometry.h"
#include "ui/toolkit/style.h"

namespace tolvane::ui {

struct ShadowLayer {
  Rect rect;
  Colour colour;
};

// Layers to paint before `rect`, in order: the rectangle moved by the offset and grown by the
// spread, fading out over the blur (about one layer per 4 points of blur). Where every layer
// overlaps, their alphas add up to the shadow's colour. None for a transparent shadow.
std::vector<ShadowLayer> shadow_layers(const Rect& rect, const Shadow& shadow);

}  // namespace tolvane::ui
