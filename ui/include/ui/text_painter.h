#pragma once
// Paints shaped blocks into an ImGui draw list as textured quads from the glyph atlas.

#include "dialogs/text_engine.h"
#include "imgui.h"

namespace tolvane::ui {

class TextEngine;

class DrawListTextPainter final : public dialogs::TextPainter {
 public:
  // `texture` is the GlyphTexture's id; points map to draw-list units one to one.
  DrawListTextPainter(ImDrawList& list, TextEngine& engine, ImTextureID texture);

  // `colour` is 0xRRGGBBAA with premultiplied alpha. Blocks of other engines are not painted.
  void paint_text_block(float x, float y, const dialogs::TextBlock& block, dialogs::Colour colour) override;

 private:
  ImDrawList& list_;
  TextEngine& engine_;
  ImTextureID texture_;
};

// ImGui's colour (straight alpha) for a premultiplied 0xRRGGBBAA colour.
ImU32 imgui_colour(dialogs::Colour colour);

}  // namespace tolvane::ui
