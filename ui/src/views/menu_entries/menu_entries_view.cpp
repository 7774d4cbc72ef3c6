/*
 * Draws one translated menu entry and closes the menu when it is clicked.
 */
#include "ui/views/menu_entries/menu_entries_view.h"

#include "ui/i18n/translation_catalog.h"
#include "ui/widgets/bidi_widgets.h"
#include "ui/widgets/button_model.h"
#include "ui/widgets/palette.h"
#include "ui/widgets/text.h"
#include "ui/widgets/text_format.h"
#include "ui/widgets/visuals.h"

namespace tolvane::ui {

namespace {

constexpr float kMenuItemHeight = 28.0f;

}  // namespace

bool menu_item(Ui& ui, std::string_view english_text) {
  const bool rtl = current_language().code == "ar";
  // Known by its English text: what it shows is translated.
  const Response response = ui.keyed(english_text, [&](Ui& k) {
    return bidi_button(k, tr(english_text), rtl, BidiButtonStyle::Standard, 0.0f, kMenuItemHeight);
  });
  // The caller gets true only for a drawing in which the entry was clicked, and by then close_menu
  // has already been called.
  if (!response.clicked) return false;
  ui.close_menu();
  return true;
}

}  // namespace tolvane::ui
