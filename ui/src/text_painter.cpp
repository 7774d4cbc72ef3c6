#include "ui/text_painter.h"

#include <algorithm>
#include <cmath>

#include "font_face.h"
#include "ui/glyph_cache.h"
#include "ui/text_engine.h"
#include "ui/widgets/colour.h"

namespace tolvane::ui {

ImU32 imgui_colour(bidi::Colour colour) {
  const auto [r, g, b, a] = straight_alpha(colour);
  return IM_COL32(r, g, b, a);
}

DrawListTextPainter::DrawListTextPainter(ImDrawList& list, TextEngine& engine, ImTextureID texture)
    : list_(list), engine_(engine), texture_(texture) {}

void DrawListTextPainter::paint_text_block(float x, float y, const bidi::TextBlock& block, bidi::Colour colour) {
  const auto* shaped = dynamic_cast<const ShapedBlock*>(&block);
  if (shaped == nullptr || shaped->glyphs.empty()) return;
  const ImU32 col = imgui_colour(colour);
  if (col == 0) return;
  const float ppp = engine_.pixels_per_point();
  GlyphCache& cache = engine_.glyphs();
  auto& painted = shaped->painted;
  if (painted.cache_generation != cache.generation() || painted.pixels_per_point != ppp) {
    painted.images.clear();
    bool complete = true;
    for (const ShapedGlyph& glyph : shaped->glyphs) {
      const AtlasGlyph* image = cache.find(*shaped->faces[glyph.face], glyph.glyph, glyph.size * ppp);
      complete = complete && image != nullptr;
      painted.images.push_back(image);
    }
    // A glyph that found no room this frame is looked up again next time.
    painted.cache_generation = complete ? cache.generation() : 0;
    painted.pixels_per_point = ppp;
  }
  list_.PushTextureID(texture_);
  const int reserved = static_cast<int>(shaped->glyphs.size());
  list_.PrimReserve(reserved * 6, reserved * 4);
  int used = 0;
  for (std::size_t i = 0; i < shaped->glyphs.size(); ++i) {
    const ShapedGlyph& glyph = shaped->glyphs[i];
    const AtlasGlyph* image = painted.images[i];
    if (image == nullptr || image->width == 0.0f) continue;
    // Whole pixels for pen and baseline keep the rasterised images sharp.
    const float left = (std::round((x + glyph.x) * ppp) + image->left) / ppp;
    const float top = (std::round((y + glyph.baseline) * ppp) - image->top) / ppp;
    const ImVec2 min(left, top);
    const ImVec2 max(left + image->width / ppp, top + image->height / ppp);
    list_.PrimRectUV(min, max, ImVec2(image->u0, image->v0), ImVec2(image->u1, image->v1), col);
    if (record_ != nullptr) record_->push_back({min, max, shaped, i});
    ++used;
  }
  list_.PrimUnreserve((reserved - used) * 6, (reserved - used) * 4);
  list_.PopTextureID();
}

}  // namespace tolvane::ui
