#pragma once
// Paints the text engine's shaped blocks into an ImGui draw list as textured quads from the glyph
// atlas: the toolkit's side of the text engine, which itself knows nothing of Dear ImGui.

#include <cstddef>
#include <vector>

#include "bidi/bidi_layout.h"
#include "bidi/text_engine_seam.h"
#include "imgui.h"
#include "ui/text/text_engine.h"

namespace tolvane::ui {

// One glyph image as painted: its quad in draw-list units and the glyph it shows.
struct PaintedGlyph {
  ImVec2 min;
  ImVec2 max;
  const ShapedBlock* block = nullptr;
  std::size_t index = 0;  // into block->glyphs
};

class DrawListTextPainter final : public bidi::TextPainter {
 public:
  // `texture` is the GlyphTexture's id; points map to draw-list units one to one.
  DrawListTextPainter(ImDrawList& list, TextEngine& engine, ImTextureID texture);

  // `colour` is 0xRRGGBBAA with premultiplied alpha. Blocks of other engines are not painted.
  void paint_text_block(float x, float y, const bidi::TextBlock& block, bidi::Colour colour) override;

  // What bidi::paint_bidi_lines paints of the handle's layout in `rect`, from the quads the handle
  // keeps, with one texture change.
  void paint(const TextHandle& handle, const bidi::Rect& rect, bidi::BidiAlign align, bidi::Colour colour);

  // From now on every painted quad is also appended to `out` (null stops it).
  void record_into(std::vector<PaintedGlyph>* out) { record_ = out; }

 private:
  using Quad = ShapedBlock::PaintedImages::Quad;
  // Where a block's quads lie from its top-left corner, points.
  struct Box {
    float left, top, right, bottom;
  };

  // Converts `colour` for ImGui; false when it is fully transparent.
  bool set_colour(bidi::Colour colour);
  // Takes the engine's pixels per point for the paint that follows.
  void set_scale(float ppp);
  // Whether the box of a block at (x, y) meets `clip`, allowing for the snap to whole pixels.
  bool meets_clip(float x, float y, const Box& box, const ImVec4& clip) const;
  // Writes those of the `count` quads of a block at (x, y) that meet `clip`, in pieces the index
  // type can address, in the colour set last; the texture must be pushed.
  void paint_quads(float x, float y, const ShapedBlock& shaped, const Quad* quads, std::size_t count, const Box& box,
                   const ImVec4& clip);
  // Fills `painted` with the quads of every block of `layout`.
  void gather_quads(const bidi::BidiLayout& layout, TextHandle::Painted& painted);

  ImDrawList& list_;
  TextEngine& engine_;
  ImTextureID texture_;
  std::vector<PaintedGlyph>* record_ = nullptr;
  bidi::Colour last_colour_ = 0;  // the colour last converted, and what it became
  ImU32 last_col_ = 0;
  float ppp_ = 1.0f;  // the scale of the paint under way, and the clip margin it gives
  float margin_ = 2.0f;
};

// ImGui's colour (straight alpha) for a premultiplied 0xRRGGBBAA colour.
ImU32 imgui_colour(bidi::Colour colour);

}  // namespace tolvane::ui
