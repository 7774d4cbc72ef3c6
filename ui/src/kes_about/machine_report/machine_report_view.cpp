/*
 * Draws the panel that describes the computer, laid out for Arabic when that is the interface
 * language. computer_panel opens the column and computer_panel_body fills it: a heading, then
 * either a waiting line or a label and value for each report row. The copy button comes last and
 * turns the same profile into text through profile_report_text.
 */
#include "feed/machine_report.h"
#include "ui/i18n/translation_catalog.h"
#include "ui/kes_about/machine_report.h"
#include "ui/kes_about/machine_report_model.h"
#include "ui/toolkit/gui.h"
#include "ui/widgets/bidi_widgets.h"

namespace tolvane::ui {

void computer_report_rows(Ui& ui, std::string_view label, std::string_view value, bool arabic,
                          const bidi::FontId& value_font) {
  const BidiAlign align = arabic ? BidiAlign::Right : BidiAlign::Left;
  ui.column(arabic, [&](Ui& group) {
    bidi_label(group, label, arabic, group.style().font(TextStyle::Small), BidiTone::Weak, align);
    bidi_label(group, value, arabic, value_font, BidiTone::Normal, align);
  });
}

namespace {

void computer_panel_body(Ui& ui, const LauncherApp& app) {
  const bool arabic = interface_is_arabic();
  const BidiAlign align = arabic ? BidiAlign::Right : BidiAlign::Left;
  const bidi::FontId body = ui.style().font(TextStyle::Body);
  ui.add_space({0.0f, 14.0f});
  bidi_label(ui, tr("This computer"), arabic, body, BidiTone::Strong, align);
  if (!app.computer_report) {
    bidi_label(ui, tr("Detecting this computer\u2026"), arabic, body, BidiTone::Weak, align);
    // Leaving here keeps the rows and the copy button, which both read the report, from reaching
    // an empty one.
    return;
  }
  for (const feed::ReportRow& row : feed::machine_report_rows(*app.computer_report, current_language().code)) {
    // The scope is named by the row's label, which keeps the widgets of differently labelled rows
    // apart.
    ui.id_scope(row.label, [&](Ui& scope) { computer_report_rows(scope, row.label, row.value, arabic, body); });
    ui.add_space({0.0f, 4.0f});
  }
  ui.row(arabic, [&](Ui& row) {
    // The text is built only in the frame of a click, not each time the panel is drawn.
    if (row.keyed("copy-report",
                  [&](Ui& k) {
                    return bidi_button(k, tr("Copy report"), arabic, BidiButtonStyle::Standard, 130.0f, 34.0f);
                  })
            .clicked) {
      // A profile that was read always writes; should it not, nothing is copied.
      if (const Result<std::string> text = profile_report_text(*app.computer_report)) row.gui().copy_text(*text);
    }
  });
}

}  // namespace

void computer_panel(Ui& ui, const LauncherApp& app) {
  ui.column(interface_is_arabic(), [&](Ui& column) { computer_panel_body(column, app); });
}

}  // namespace tolvane::ui
