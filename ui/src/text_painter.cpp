#include "ui/text_painter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <typeinfo>

#include "font_face.h"
#include "ui/glyph_cache.h"
#include "ui/text_engine.h"
#include "ui/widgets/colour.h"

namespace tolvane::ui {

ImU32 imgui_colour(bidi::Colour colour) {
  const auto [r, g, b, a] = straight_alpha(colour);
  return IM_COL32(r, g, b, a);
}

namespace {

// std::round for a float (halves away from zero) without the call into the C library, which
// took a sixth of a frame of cached labels: values are whole below 2^23 after the integer cut.
float round_half_away(float value) {
  if (!(std::fabs(value) < 8388608.0f)) return value;  // already whole, or not a number
  const float whole = static_cast<float>(static_cast<std::int32_t>(value));
  const float fraction = value - whole;  // exact: both lie within one of each other
  if (fraction >= 0.5f) return whole + 1.0f;
  if (fraction <= -0.5f) return whole - 1.0f;
  return whole;
}

// Looks up the block's glyph images for this cache generation and scale; a glyph that found no
// room this frame is looked up again next time.
const ShapedBlock::PaintedImages& painted_images(const ShapedBlock& block, GlyphCache& cache, float ppp) {
  auto& painted = block.painted;
  if (painted.cache_generation == cache.generation() && painted.pixels_per_point == ppp) return painted;
  painted.quads.clear();
  bool complete = true;
  for (std::size_t i = 0; i < block.glyphs.size(); ++i) {
    const ShapedGlyph& glyph = block.glyphs[i];
    const AtlasGlyph* image = cache.find(*block.faces[glyph.face], glyph.glyph, glyph.size * ppp);
    complete = complete && image != nullptr;
    if (image == nullptr || image->width == 0.0f) continue;
    painted.quads.push_back({glyph.x, glyph.baseline, image->left, image->top, image->width / ppp,
                             image->height / ppp, image->u0, image->v0, image->u1, image->v1,
                             static_cast<std::uint32_t>(i)});
  }
  painted.cache_generation = complete ? cache.generation() : 0;
  painted.pixels_per_point = ppp;
  return painted;
}

}  // namespace

DrawListTextPainter::DrawListTextPainter(ImDrawList& list, TextEngine& engine, ImTextureID texture)
    : list_(list), engine_(engine), texture_(texture) {}

void DrawListTextPainter::paint_text_block(float x, float y, const bidi::TextBlock& block, bidi::Colour colour) {
  // ShapedBlock is final: comparing the type is enough, and far cheaper than dynamic_cast.
  if (typeid(block) != typeid(ShapedBlock)) return;
  const auto& shaped = static_cast<const ShapedBlock&>(block);
  if (shaped.glyphs.empty()) return;
  if (colour != last_colour_) {
    last_colour_ = colour;
    last_col_ = imgui_colour(colour);
  }
  const ImU32 col = last_col_;
  if (col == 0) return;
  const float ppp = engine_.pixels_per_point();
  const auto& quads = painted_images(shaped, engine_.glyphs(), ppp).quads;
  if (quads.empty()) return;
  list_.PushTextureID(texture_);
  const int count = static_cast<int>(quads.size());
  list_.PrimReserve(count * 6, count * 4);
  for (const ShapedBlock::PaintedImages::Quad& quad : quads) {
    // Whole pixels for pen and baseline keep the rasterised images sharp.
    const float left = (round_half_away((x + quad.x) * ppp) + quad.left) / ppp;
    const float top = (round_half_away((y + quad.baseline) * ppp) - quad.top) / ppp;
    const ImVec2 min(left, top);
    const ImVec2 max(left + quad.width, top + quad.height);
    // What PrimRectUV writes, written here so that the compiler can keep it in the loop.
    const auto first = static_cast<ImDrawIdx>(list_._VtxCurrentIdx);
    list_.PrimWriteIdx(first);
    list_.PrimWriteIdx(static_cast<ImDrawIdx>(first + 1));
    list_.PrimWriteIdx(static_cast<ImDrawIdx>(first + 2));
    list_.PrimWriteIdx(first);
    list_.PrimWriteIdx(static_cast<ImDrawIdx>(first + 2));
    list_.PrimWriteIdx(static_cast<ImDrawIdx>(first + 3));
    list_.PrimWriteVtx(min, ImVec2(quad.u0, quad.v0), col);
    list_.PrimWriteVtx(ImVec2(max.x, min.y), ImVec2(quad.u1, quad.v0), col);
    list_.PrimWriteVtx(max, ImVec2(quad.u1, quad.v1), col);
    list_.PrimWriteVtx(ImVec2(min.x, max.y), ImVec2(quad.u0, quad.v1), col);
    if (record_ != nullptr) record_->push_back({min, max, &shaped, quad.glyph});
  }
  list_.PopTextureID();
}

}  // namespace tolvane::ui
