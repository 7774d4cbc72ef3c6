#pragma once
// Paints shaped blocks into an ImGui draw list as textured quads from the glyph atlas.

#include <cstddef>
#include <vector>

#include "bidi/text_engine_seam.h"
#include "imgui.h"

namespace tolvane::ui {

class TextEngine;
struct ShapedBlock;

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

  // From now on every painted quad is also appended to `out` (null stops it).
  void record_into(std::vector<PaintedGlyph>* out) { record_ = out; }

 private:
  ImDrawList& list_;
  TextEngine& engine_;
  ImTextureID texture_;
  std::vector<PaintedGlyph>* record_ = nullptr;
  bidi::Colour last_colour_ = 0;  // the colour last converted, and what it became
  ImU32 last_col_ = 0;
};

// ImGui's colour (straight alpha) for a premultiplied 0xRRGGBBAA colour.
ImU32 imgui_colour(bidi::Colour colour);

}  // namespace tolvane::ui
