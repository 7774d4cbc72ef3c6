/*
 * Draws a product name on one line in two colours and shortens it when the room is too narrow. The
 * layout splits the name in two, and the shortened text is split again at the same point, so
 * fitting and painting measure the same pieces.
 */
#include "ui/views/library/wordmark_view.h"

#include <algorithm>
#include <string>
#include <utility>

#include "ui/app/wordmark.h"
#include "ui/text/text_engine.h"
#include "ui/views/library/cards_grid_model.h"
#include "ui/widgets/text.h"
#include "ui/widgets/text_fit_model.h"

namespace tolvane::ui {

Response product_wordmark(Ui& ui, const model::ProfileApp& app, float size, float reserve) {
  const Wordmark mark = product_wordmark_layout(app, size, ui.dark());
  const auto galley = [&](std::string_view text, const model::Rgb& colour) {
    return text_galley(ui.gui(), text, size, "display", mark.letter_spacing, rgb_colour(colour));
  };
  // The name as one line in its two colours; cut with "…" where it would leave its place.
  const std::string whole = mark.first.text + mark.second.text;
  // A cut within the first part leaves the name in the first colour alone.
  const auto parts = [&](std::string_view shown) -> std::pair<std::string_view, std::string_view> {
    const std::size_t split = mark.first.text.size();
    // The length alone would not do, as the ellipsis takes three bytes. With "Red" and "Box",
    // "Re…" has 5 bytes, more than the 3 of "Red", but fails the comparison and stays whole;
    // "RedB…" splits into "Red" and "B…".
    if (shown.size() > split && shown.compare(0, split, mark.first.text) == 0) {
      return {shown.substr(0, split), shown.substr(split)};
    }
    return {shown, {}};
  };
  // The reserve is kept free for the caller: 200 available with 40 reserved leaves 160, and 30
  // available leaves 0 rather than a negative width.
  const float room = std::max(0.0f, ui.available_width() - reserve);
  const std::string shown = fit_with_ellipsis(whole, room, [&](std::string_view text) {
    const auto [a, b] = parts(text);
    return galley(a, mark.first.colour).size().x + galley(b, mark.second.colour).size().x;
  });
  const auto [first_text, second_text] = parts(shown);
  const Galley first = galley(first_text, mark.first.colour);
  const Galley second = galley(second_text, mark.second.colour);
  const Vec2 a = first.size();
  const Vec2 b = second.size();
  // Takes the width of the shortened text but the full name as its key, so the key does not change
  // with the cut.
  const Response response = ui.allocate(app.name, {a.x + b.x, std::max(a.y, b.y)}, Sense::Hover);
  if (ui.is_visible(response.rect)) {
    if (first.block && !first_text.empty()) ui.paint_text(response.rect.min(), *first.block, first.colour);
    if (second.block && !second_text.empty()) {
      ui.paint_text({response.rect.left + a.x, response.rect.top}, *second.block, second.colour);
    }
  }
  if (shown != whole) ui.hover_text(response, app.name);
  WidgetRecord record;
  record.id = app.name;
  record.text = shown;
  record.label = app.name;
  record.role = WidgetRole::Label;
  record.tone = "wordmark";
  ui.record(response, std::move(record));
  return response;
}

}  // namespace tolvane::ui
