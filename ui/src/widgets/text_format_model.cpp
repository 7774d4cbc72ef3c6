/*
 * Builds text formats that pair a font with its letter spacing. Where spacing is not zero it is a
 * share of the font size: 0.15 of 11 gives 1.65, and a display size of 24 gives -0.48, which pulls
 * large letters together.
 */
#include "ui/widgets/text_format.h"

#include "ui/text/font_families.h"

namespace tolvane::ui {

TextFormat caption_format() { return {{11.0f, "mono"}, 0.15f * 11.0f}; }

TextFormat button_label_format() { return {{11.0f, "mono-bold"}, 0.12f * 11.0f}; }

TextFormat display_format(float size) { return {{size, "display"}, -0.02f * size}; }

TextFormat small_format() { return {{12.0f, std::string(kProportionalFamily)}, 0.0f}; }

TextFormat header_glyph_format() { return {{17.0f, std::string(kProportionalFamily)}, 0.0f}; }

StyledText display_text_format(std::string_view text, float size, Colour colour) {
  return {std::string(text), display_format(size), colour};
}

}  // namespace tolvane::ui
