#pragma once
// Text primitives: one run of text in one format laid out by the text engine, its measure, and the
// caption and styled-text labels.

#include <memory>
#include <string_view>

#include "ui/graphics/colour.h"
#include "ui/toolkit/geometry.h"
#include "ui/toolkit/ui.h"
#include "ui/widgets/text_format.h"

namespace tolvane::ui {

class Gui;
struct ShapedBlock;

// A laid-out text block, shared and immutable, with the colour it is meant to be painted in.
struct Galley {
  std::shared_ptr<const ShapedBlock> block;
  Colour colour = kWhite;
  Vec2 size() const;
};

// `text` in one format: unbounded width, breaking only at newlines, left aligned.
Galley text_galley(Gui& gui, std::string_view text, float size, std::string_view family, float letter_spacing,
                   Colour colour);
Galley text_galley(Gui& gui, const StyledText& text);

// Width of `text` at 12 pt in the proportional family, plus `extra`.
float small_text_width(Ui& ui, std::string_view text, Colour colour, float extra);

// A caption in "mono" 11 pt, exactly as large as its text; hover sense only.
Response mono_label(Ui& ui, std::string_view text, Colour colour);

// A label of styled text, exactly as large as its text; hover sense only.
Response styled_label(Ui& ui, const StyledText& text);

}  // namespace tolvane::ui
