#include "bidi/bidi.h"
#include "ui/i18n/translation_catalog.h"
#include "ui/toolkit/gui.h"
#include "ui/views/dialogs/dialog_contents.h"
#include "ui/views/dialogs/dialog_layout.h"
#include "ui/views/dialogs/overlay_model.h"
#include "ui/widgets/bidi_widgets.h"
#include "ui/widgets/buttons.h"

namespace tolvane::ui {

namespace {

void feed_alert_body(Ui& ui, std::string_view body, Colour colour, bool rtl) {
  // The scroll area's own flow starts at the left edge; the column puts the text at the right in
  // Arabic. Texts from outside read in the direction of their first letter (left to right when
  // they have none): lines break only at spaces of the paragraph direction, and a full stop stays
  // at the end of its sentence.
  ui.column(rtl, [&](Ui& column) {
    bidi_label_coloured(column, body, bidi::first_strong_rtl(body, false), column.style().font(TextStyle::Body), colour,
                        interface_align());
  });
}

void feed_alert_buttons(Ui& ui, const std::optional<std::string>& link, bool& dismissed) {
  dismissed = ui.keyed("ok", [&](Ui& k) { return text_button(k, tr("OK"), ButtonKind::Filled, 90.0f); }).clicked;
  if (!link) return;
  const Response open =
      ui.keyed("open-link", [&](Ui& k) { return text_button(k, tr("Open link"), ButtonKind::Outlined, 110.0f); });
  ui.hover_text(open, *link);
  // The alert stays until "OK": opening its link does not acknowledge it.
  if (open.clicked) ui.gui().open_url(*link);
}

}  // namespace

void feed_alert_dialog(Ui& ui, const model::Notice& alert, Colour title_colour, Colour body_colour, bool& dismissed) {
  const Vec2 window = ui.gui().screen_rect().size();
  const bool rtl = interface_rtl();
  ui.column(
      rtl,
      [&](Ui& column) {
        bidi_label_coloured(column, alert.title, bidi::first_strong_rtl(alert.title, false), {18.0f, "semibold"},
                            title_colour, interface_align());
        column.add_space({0.0f, 6.0f});
        column.scroll_area("feed-alert-body", ScrollOptions::fitting(feed_alert_body_height(window)),
                           [&](Ui& body) { feed_alert_body(body, alert.body, body_colour, rtl); });
        column.add_space({0.0f, 14.0f});
        column.row(true, [&](Ui& buttons) { feed_alert_buttons(buttons, alert.link, dismissed); });
      },
      feed_alert_width(window));
}

}  // namespace tolvane::ui
