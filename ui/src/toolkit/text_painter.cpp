#include "ui/toolkit/text_painter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <typeinfo>

#include "ui/graphics/colour.h"
#include "ui/text/glyph_cache.h"
#include "ui/text/text_engine.h"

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

// A glyph image painted again and again at one place stops changing pixels: blending one colour
// over an 8-bit channel moves it the same way each time, so within 255 layers it stands still.
// A flood of one mark stacked on its letter keeps this many of its images (the pixels are those
// of them all) instead of tens of thousands, which took a frame's time to paint the first time.
constexpr std::size_t kMostStackedImages = 256;

bool same_image_at_same_place(const ShapedBlock::PaintedImages::Quad& a, const ShapedBlock::PaintedImages::Quad& b) {
  return a.x == b.x && a.baseline == b.baseline && a.left == b.left && a.top == b.top && a.width == b.width &&
         a.height == b.height && a.u0 == b.u0 && a.v0 == b.v0 && a.u1 == b.u1 && a.v1 == b.v1;
}

// Looks up the block's glyph images for this cache generation and scale; a glyph that found no
// room this frame is looked up again next time.
const ShapedBlock::PaintedImages& painted_images(const ShapedBlock& block, GlyphCache& cache, float ppp) {
  auto& painted = block.painted;
  if (painted.cache_generation == cache.generation() && painted.pixels_per_point == ppp) return painted;
  painted.quads.clear();
  painted.left = painted.top = std::numeric_limits<float>::max();
  painted.right = painted.bottom = std::numeric_limits<float>::lowest();
  painted.quads.reserve(block.glyphs.size());
  bool complete = true;
  // A flood of one letter or one mark asks for the same image thousands of times: the last one
  // found is kept (the cache's images stay where they are until it is reset).
  const ShapedGlyph* last = nullptr;
  const AtlasGlyph* last_image = nullptr;
  std::size_t stacked = 0;  // the last quad's images at its place, one after another
  for (std::size_t i = 0; i < block.glyphs.size(); ++i) {
    const ShapedGlyph& glyph = block.glyphs[i];
    const bool same =
        last != nullptr && last->face == glyph.face && last->glyph == glyph.glyph && last->size == glyph.size;
    const AtlasGlyph* image = same ? last_image : cache.find(*block.faces[glyph.face], glyph.glyph, glyph.size * ppp);
    if (image != nullptr) {
      last = &glyph;
      last_image = image;
    }
    complete = complete && image != nullptr;
    if (image == nullptr || image->width == 0.0f) continue;
    const ShapedBlock::PaintedImages::Quad quad{
        glyph.x,   glyph.baseline, image->left, image->top, image->width / ppp,           image->height / ppp,
        image->u0, image->v0,      image->u1,   image->v1,  static_cast<std::uint32_t>(i)};
    if (!painted.quads.empty() && same_image_at_same_place(painted.quads.back(), quad)) {
      if (++stacked > kMostStackedImages) continue;
    } else {
      stacked = 1;
    }
    painted.quads.push_back(quad);
    painted.left = std::min(painted.left, quad.x + quad.left / ppp);
    painted.right = std::max(painted.right, quad.x + quad.left / ppp + quad.width);
    painted.top = std::min(painted.top, quad.baseline - quad.top / ppp);
    painted.bottom = std::max(painted.bottom, quad.baseline - quad.top / ppp + quad.height);
  }
  painted.cache_generation = complete ? cache.generation() : 0;
  painted.pixels_per_point = ppp;
  return painted;
}

// Whether the box from (left, top) to (right, bottom) misses `clip` (ImGui's x1, y1, x2, y2).
// Snapping to whole pixels moves a quad by less than a pixel, hence the margin.
bool outside(const ImVec4& clip, float left, float top, float right, float bottom, float margin) {
  return right + margin <= clip.x || left - margin >= clip.z || bottom + margin <= clip.y || top - margin >= clip.w;
}

// Vertices one draw command can address with ImGui's index type; ImGui checks at render time that
// no list goes past them without moving its vertex offset.
constexpr std::size_t kAddressableVertices = std::size_t{std::numeric_limits<ImDrawIdx>::max()} + 1;

}  // namespace

DrawListTextPainter::DrawListTextPainter(ImDrawList& list, TextEngine& engine, ImTextureID texture)
    : list_(list), engine_(engine), texture_(texture) {}

bool DrawListTextPainter::set_colour(bidi::Colour colour) {
  if (colour != last_colour_) {
    last_colour_ = colour;
    last_col_ = imgui_colour(colour);
  }
  return last_col_ != 0;
}

void DrawListTextPainter::paint_text_block(float x, float y, const bidi::TextBlock& block, bidi::Colour colour) {
  // ShapedBlock is final: comparing the type is enough, and far cheaper than dynamic_cast.
  if (typeid(block) != typeid(ShapedBlock)) return;
  const auto& shaped = static_cast<const ShapedBlock&>(block);
  if (shaped.glyphs.empty() || !set_colour(colour)) return;
  const ImVec4 clip = list_._CmdHeader.ClipRect;
  // Off the clip, the glyph images are not even looked up (nor rasterised).
  if (outside(clip, x + shaped.reach_left, y + shaped.reach_top, x + shaped.reach_right, y + shaped.reach_bottom,
              0.0f)) {
    return;
  }
  set_scale(engine_.pixels_per_point());
  const auto& painted = painted_images(shaped, engine_.glyphs(), ppp_);
  if (painted.quads.empty()) return;
  const Box box{painted.left, painted.top, painted.right, painted.bottom};
  if (!meets_clip(x, y, box, clip)) return;
  list_.PushTextureID(texture_);
  paint_quads(x, y, shaped, painted.quads.data(), painted.quads.size(), box, clip);
  list_.PopTextureID();
}

void DrawListTextPainter::paint(const TextHandle& handle, const bidi::Rect& rect, bidi::BidiAlign align,
                                bidi::Colour colour) {
  const bidi::BidiLayout* layout = handle.layout();
  if (layout == nullptr || !set_colour(colour)) return;
  set_scale(engine_.pixels_per_point());
  GlyphCache& cache = engine_.glyphs();
  TextHandle::Painted& painted = handle.painted;
  if (painted.layout != layout || painted.cache_generation != cache.generation() || painted.pixels_per_point != ppp_) {
    gather_quads(*layout, painted);
  }
  if (painted.quads.empty()) return;
  const ImVec4 clip = list_._CmdHeader.ClipRect;
  bool pushed = false;
  // The same places as bidi::paint_bidi_lines gives the blocks, reckoned the same way.
  float y = rect.top;
  for (const TextHandle::Painted::Line& line : painted.lines) {
    float left = rect.left;
    if (align == bidi::BidiAlign::Center) left = (rect.left + rect.right) / 2.0f - line.width / 2.0f;
    if (align == bidi::BidiAlign::Right) left = rect.right - line.width;
    for (std::uint32_t r = line.first_run; r < line.end_run; ++r) {
      const TextHandle::Painted::Run& run = painted.runs[r];
      const float offset = (line.height - 2.0f - run.block_height) / 2.0f;
      const float x = left + run.x;
      const float top = y + offset;
      const Box box{run.left, run.top, run.right, run.bottom};
      if (!meets_clip(x, top, box, clip)) continue;
      if (!pushed) {
        list_.PushTextureID(texture_);
        pushed = true;
      }
      paint_quads(x, top, *run.block, painted.quads.data() + run.begin, run.end - run.begin, box, clip);
    }
    y += line.height;
  }
  if (pushed) list_.PopTextureID();
}

void DrawListTextPainter::gather_quads(const bidi::BidiLayout& layout, TextHandle::Painted& painted) {
  const float ppp = engine_.pixels_per_point();
  GlyphCache& cache = engine_.glyphs();
  painted.lines.clear();
  painted.runs.clear();
  painted.quads.clear();
  std::size_t glyphs = 0;
  std::size_t blocks = 0;
  for (const bidi::BidiLine& line : layout.lines) {
    blocks += line.blocks.size();
    for (const bidi::PlacedBlock& placed : line.blocks) {
      if (typeid(*placed.block) == typeid(ShapedBlock))
        glyphs += static_cast<const ShapedBlock&>(*placed.block).glyphs.size();
    }
  }
  painted.lines.reserve(layout.lines.size());
  painted.runs.reserve(blocks);
  painted.quads.reserve(glyphs);
  bool complete = true;
  for (const bidi::BidiLine& line : layout.lines) {
    TextHandle::Painted::Line kept{line.width, line.height, static_cast<std::uint32_t>(painted.runs.size()), 0};
    for (const bidi::PlacedBlock& placed : line.blocks) {
      if (typeid(*placed.block) != typeid(ShapedBlock)) continue;
      const auto& shaped = static_cast<const ShapedBlock&>(*placed.block);
      if (shaped.glyphs.empty()) continue;
      const auto& images = painted_images(shaped, cache, ppp);
      complete = complete && images.cache_generation != 0;
      if (images.quads.empty()) continue;
      const auto begin = static_cast<std::uint32_t>(painted.quads.size());
      painted.quads.insert(painted.quads.end(), images.quads.begin(), images.quads.end());
      painted.runs.push_back({&shaped, placed.x, shaped.height, images.left, images.top, images.right, images.bottom,
                              begin, static_cast<std::uint32_t>(painted.quads.size())});
    }
    kept.end_run = static_cast<std::uint32_t>(painted.runs.size());
    painted.lines.push_back(kept);
  }
  painted.layout = &layout;
  painted.cache_generation = complete ? cache.generation() : 0;
  painted.pixels_per_point = ppp;
}

void DrawListTextPainter::set_scale(float ppp) {
  if (ppp == ppp_) return;
  ppp_ = ppp;
  margin_ = 1.0f / ppp + 1.0f;
}

bool DrawListTextPainter::meets_clip(float x, float y, const Box& box, const ImVec4& clip) const {
  return !outside(clip, x + box.left, y + box.top, x + box.right, y + box.bottom, margin_);
}

void DrawListTextPainter::paint_quads(float x, float y, const ShapedBlock& shaped, const Quad* quads, std::size_t count,
                                      const Box& box, const ImVec4& clip) {
  const float ppp = ppp_;
  const float margin = margin_;
  const bool all_inside = x + box.left - margin >= clip.x && x + box.right + margin <= clip.z &&
                          y + box.top - margin >= clip.y && y + box.bottom + margin <= clip.w;
  const ImU32 col = last_col_;
  std::size_t next = 0;
  while (next < count) {
    // The quads go in pieces that the index type can address; a long text moves the vertex offset
    // on (a new draw command) where the renderer allows it, and stops where it cannot.
    const std::size_t used = std::min<std::size_t>(list_._VtxCurrentIdx, kAddressableVertices - 1);
    const std::size_t room = (kAddressableVertices - 1 - used) / 4;
    if (room == 0) {
      if ((list_.Flags & ImDrawListFlags_AllowVtxOffset) == 0) return;
      list_._CmdHeader.VtxOffset = static_cast<unsigned>(list_.VtxBuffer.Size);
      list_._OnChangedVtxOffset();
      continue;
    }
    const std::size_t end = std::min(count, next + room);
    const int reserved = static_cast<int>(end - next);
    list_.PrimReserve(reserved * 6, reserved * 4);
    // The write positions stay in locals: stores through the list's own pointers would make the
    // compiler read them back after every vertex.
    ImDrawVert* vtx = list_._VtxWritePtr;
    ImDrawIdx* idx = list_._IdxWritePtr;
    unsigned vertex = list_._VtxCurrentIdx;
    // At one pixel per point the divisions and products below change nothing: they are left out.
    const auto write = [&](auto scaled) {
      for (; next < end; ++next) {
        const Quad& quad = quads[next];
        // Whole pixels for pen and baseline keep the rasterised images sharp.
        const float left =
            scaled ? (round_half_away((x + quad.x) * ppp) + quad.left) / ppp : round_half_away(x + quad.x) + quad.left;
        const float top = scaled ? (round_half_away((y + quad.baseline) * ppp) - quad.top) / ppp
                                 : round_half_away(y + quad.baseline) - quad.top;
        const ImVec2 min(left, top);
        const ImVec2 max(left + quad.width, top + quad.height);
        if (!all_inside && outside(clip, min.x, min.y, max.x, max.y, 0.0f)) continue;
        // What PrimRectUV writes.
        const auto first = static_cast<ImDrawIdx>(vertex);
        idx[0] = first;
        idx[1] = static_cast<ImDrawIdx>(first + 1);
        idx[2] = static_cast<ImDrawIdx>(first + 2);
        idx[3] = first;
        idx[4] = static_cast<ImDrawIdx>(first + 2);
        idx[5] = static_cast<ImDrawIdx>(first + 3);
        idx += 6;
        vtx[0] = {min, ImVec2(quad.u0, quad.v0), col};
        vtx[1] = {ImVec2(max.x, min.y), ImVec2(quad.u1, quad.v0), col};
        vtx[2] = {max, ImVec2(quad.u1, quad.v1), col};
        vtx[3] = {ImVec2(min.x, max.y), ImVec2(quad.u0, quad.v1), col};
        vtx += 4;
        vertex += 4;
        if (record_ != nullptr) record_->push_back({min, max, &shaped, quad.glyph});
      }
    };
    if (ppp == 1.0f) {
      write(std::false_type{});
    } else {
      write(std::true_type{});
    }
    const int written = static_cast<int>(vertex - list_._VtxCurrentIdx) / 4;
    list_._VtxWritePtr = vtx;
    list_._IdxWritePtr = idx;
    list_._VtxCurrentIdx = vertex;
    if (written < reserved) list_.PrimUnreserve((reserved - written) * 6, (reserved - written) * 4);
  }
}

}  // namespace tolvane::ui
