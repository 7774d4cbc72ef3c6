#pragma once
// The glyph images a headless frame painted, read back from its draw data: where a character's
// image landed within a widget, for tests of the order in which a line's glyphs come out.

#include <algorithm>
#include <string_view>
#include <vector>

#include "headless_frame.h"
#include "imgui.h"
#include "ui/text/glyph_cache.h"
#include "ui/text/text_engine.h"

namespace tolvane::ui::testing {

// One painted glyph image: its quad in points and its place in the glyph atlas.
struct PaintedImage {
  Rect rect;
  ImVec2 uv_min;
  ImVec2 uv_max;
};

// The glyph images of the last frame whose centre lies inside `area`, by their left edge; only
// those of draw list `only` when one is given. A glyph image is a quad whose texture coordinates
// span an area (a filled shape samples one texel).
inline std::vector<PaintedImage> painted_images_in(const Rect& area, const ImDrawList* only = nullptr) {
  std::vector<PaintedImage> images;
  const ImDrawData* data = ImGui::GetDrawData();
  for (int l = 0; l < data->CmdListsCount; ++l) {
    if (only != nullptr && data->CmdLists[l] != only) continue;
    const auto& v = data->CmdLists[l]->VtxBuffer;
    for (int i = 0; i + 3 < v.Size; ++i) {
      const ImDrawVert& a = v[i];
      const ImDrawVert& c = v[i + 2];
      const bool quad = v[i + 1].pos.x == c.pos.x && v[i + 1].pos.y == a.pos.y && v[i + 3].pos.x == a.pos.x &&
                        v[i + 3].pos.y == c.pos.y && v[i + 1].uv.x == c.uv.x && v[i + 1].uv.y == a.uv.y &&
                        v[i + 3].uv.x == a.uv.x && v[i + 3].uv.y == c.uv.y;
      if (!quad || a.uv.x >= c.uv.x || a.uv.y >= c.uv.y) continue;
      const Rect rect{a.pos.x, a.pos.y, c.pos.x, c.pos.y};
      const Vec2 centre = rect.centre();
      if (centre.x < area.left || centre.x > area.right || centre.y < area.top || centre.y > area.bottom) continue;
      images.push_back({rect, a.uv, c.uv});
      i += 3;
    }
  }
  std::sort(images.begin(), images.end(),
            [](const PaintedImage& x, const PaintedImage& y) { return x.rect.left < y.rect.left; });
  return images;
}

// Whether `image` shows `character` as laid out alone in `font`.
inline bool shows(HeadlessFrame& h, const PaintedImage& image, std::string_view character, const bidi::FontId& font) {
  const bidi::TextBlockRef block = h.engine().layout_section(character, font);
  const auto& shaped = static_cast<const ShapedBlock&>(*block);
  if (shaped.glyphs.empty()) return false;
  const ShapedGlyph& glyph = shaped.glyphs.front();
  const AtlasGlyph* atlas =
      h.engine().glyphs().find(*shaped.faces[glyph.face], glyph.glyph, glyph.size * h.engine().pixels_per_point());
  return atlas != nullptr && image.uv_min.x == atlas->u0 && image.uv_min.y == atlas->v0 &&
         image.uv_max.x == atlas->u1 && image.uv_max.y == atlas->v1;
}

}  // namespace tolvane::ui::testing
