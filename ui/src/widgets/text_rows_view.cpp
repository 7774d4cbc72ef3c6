/*
 * Lays out rows made of several text pieces, a numbered path and a text split at its dots, and
 * measures two stacked lines without drawing them. section_caption picks colours and direction and
 * leaves the drawing to details_path_row.
 */
#include <string>

#include "line_text.h"
#include "ui/i18n/translation_catalog.h"
#include "ui/text/font_families.h"
#include "ui/text/text_engine.h"
#include "ui/toolkit/gui.h"
#include "ui/widgets/bidi_widgets.h"
#include "ui/widgets/text.h"
#include "ui/widgets/text_rows.h"
#include "ui/widgets/version_line_model.h"
#include "ui/widgets/visuals.h"

namespace tolvane::ui {

void section_caption(Ui& ui, std::string_view number, std::string_view title) {
  const Palette& palette = palette_for(current_theme_is_dark(ui.gui()));
  // The details body is mirrored in Arabic, and the caption with it.
  details_path_row(ui, number, title, palette.text_faint, palette.text_muted, current_language().code == "ar");
}

// The labels are added in the same order for both directions, and the rtl flag given to the row is
// what mirrors them. The separator brings its own spaces.
void details_path_row(Ui& ui, std::string_view number, std::string_view title, Colour number_colour,
                      Colour title_colour, bool rtl) {
  ui.row(
      rtl,
      [&](Ui& row) {
        mono_label(row, number, number_colour);
        mono_label(row, " / ", number_colour);
        mono_label(row, title, title_colour);
      },
      ui.style().spacing.interaction_size.y, 0.0f);
}

void details_dot_row(Ui& ui, std::string_view text, bool ltr) {
  const bidi::FontId font{12.5f, std::string(kProportionalFamily)};
  // A dot goes before each piece except the first, so "a · b" draws a, dot, b, and a text without
  // a separator draws a single label.
  bool first = true;
  for (const std::string_view piece : split_dot_row(text)) {
    if (!first) {
      StyledText dot;
      dot.text = "·";
      dot.format.font = ui.style().font(TextStyle::Body);
      dot.colour = ui.visuals().text_colour();
      styled_label(ui, dot);
    }
    first = false;
    bidi_label(ui, piece, !ltr, font, BidiTone::Weak, ltr ? BidiAlign::Left : BidiAlign::Right);
  }
}

// The strings are empty because just the line heights of the two fonts are wanted; the colour
// plays no part.
float stacked_lines_height(Gui& gui, const bidi::FontId& first, const bidi::FontId& second) {
  return stacked_height(text_galley(gui, "", first.size, first.family, 0.0f, kWhite).size().y,
                        text_galley(gui, "", second.size, second.family, 0.0f, kWhite).size().y);
}

}  // namespace tolvane::ui
