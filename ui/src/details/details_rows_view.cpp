/*
 * Draws two small pieces of the details and card views that mirror themselves for Arabic, reading
 * the current language anew on each call.
 */
#include "ui/app/app_texts.h"
#include "ui/details/details_rows.h"
#include "ui/i18n/translation_catalog.h"
#include "ui/widgets/bidi_widgets.h"
#include "ui/widgets/text_rows.h"

namespace tolvane::ui {

void bidi_row(Ui& ui, std::string_view text) {
  const bool rtl = arabic_by_code(current_language().code);
  // The row is flipped by rtl while details_dot_row gets the opposite flag, so the two have to
  // change together.
  ui.row(
      rtl, [&](Ui& row) { details_dot_row(row, text, !rtl); }, ui.style().spacing.interaction_size.y);
}

void card_new_badge(Ui& ui, float spacing, const model::BrandProfile& profile, const model::ProfileApp& app,
                    const std::function<void(Ui&)>& new_badge) {
  const bool rtl = arabic_by_code(current_language().code);
  ui.column(
      rtl,
      [&](Ui& column) {
        column.row(rtl, new_badge, 1.0f);
        bidi_label(column, card_tagline(profile, app), rtl, column.style().font(TextStyle::Body), BidiTone::Normal,
                   rtl ? BidiAlign::Right : BidiAlign::Left);
      },
      0.0f, spacing);
}

}  // namespace tolvane::ui
