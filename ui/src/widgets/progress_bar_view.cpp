/*
 * Draws a progress bar with its label above the track and records its state. The model supplies
 * the pieces to fill from the fraction, or from the input clock when there is none, and in that
 * case the bar asks for a new frame each time it is drawn.
 */
#include <algorithm>
#include <string>

#include "line_text.h"
#include "ui/i18n/translation_catalog.h"
#include "ui/text/font_families.h"
#include "ui/text/text_engine.h"
#include "ui/toolkit/gui.h"
#include "ui/widgets/progress_bar.h"
#include "ui/widgets/progress_bar_model.h"
#include "ui/widgets/visuals.h"

namespace tolvane::ui {

Response progress_bar(Ui& ui, std::optional<float> fraction, std::string_view label, Colour fill, float width) {
  const Palette& palette = palette_for(current_theme_is_dark(ui.gui()));
  const std::string id = "progress/" + std::string(label);
  const Response response = ui.allocate(id, {width, kProgressBarHeight}, Sense::Hover);
  if (ui.is_visible(response.rect)) {
    ui.fill_rect(progress_track(response.rect), palette.hairline);
    // Painted after the whole track, so the pieces cover its hairline colour.
    for (const Rect& piece : progress_pieces(response.rect, fraction, ui.gui().now())) ui.fill_rect(piece, fill);
    const LineText text = line_text(ui, label, {12.0f, "medium"}, 0.0f, current_language().code == "ar");
    // kProgressLabelTop marks the label's vertical middle, hence the half height taken off.
    text.paint(ui, {response.rect.left, response.rect.top + kProgressLabelTop - text.size().y / 2}, palette.text_muted);
  }
  // The sweep moves with the input clock alone, so only it asks for the next frame.
  if (!fraction) ui.gui().request_repaint(RepaintDelay::Frame);
  WidgetRecord record;
  record.id = id;
  record.text = std::string(label);
  record.label = std::string(label);
  record.role = WidgetRole::ProgressBar;
  // -1 stands for an unknown fraction, since 0 would mean that nothing is done yet.
  record.progress = fraction ? std::clamp(*fraction, 0.0f, 1.0f) : -1.0f;
  record.enabled = ui.enabled();
  record.tone = fraction ? "determinate" : "indeterminate";
  ui.record(response, std::move(record));
  return response;
}

}  // namespace tolvane::ui
