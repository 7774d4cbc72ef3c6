#include "ui/views/library/wordmark_view.h"

#include <string>

#include "ui/app/wordmark.h"
#include "ui/text/text_engine.h"
#include "ui/views/library/cards_grid_model.h"
#include "ui/widgets/text.h"

namespace tolvane::ui {

Response product_wordmark(Ui& ui, const model::ProfileApp& app, float size) {
  const Wordmark mark = product_wordmark_layout(app, size, ui.dark());
  const Galley first =
      text_galley(ui.gui(), mark.first.text, size, "display", mark.letter_spacing, rgb_colour(mark.first.colour));
  const Galley second =
      text_galley(ui.gui(), mark.second.text, size, "display", mark.letter_spacing, rgb_colour(mark.second.colour));
  const Vec2 a = first.size();
  const Vec2 b = second.size();
  const Response response = ui.allocate(app.name, {a.x + b.x, std::max(a.y, b.y)}, Sense::Hover);
  if (ui.is_visible(response.rect)) {
    if (first.block && !mark.first.text.empty()) ui.paint_text(response.rect.min(), *first.block, first.colour);
    if (second.block && !mark.second.text.empty()) {
      ui.paint_text({response.rect.left + a.x, response.rect.top}, *second.block, second.colour);
    }
  }
  WidgetRecord record;
  record.id = app.name;
  record.text = app.name;
  record.role = WidgetRole::Label;
  record.tone = "wordmark";
  ui.record(response, std::move(record));
  return response;
}

}  // namespace tolvane::ui
