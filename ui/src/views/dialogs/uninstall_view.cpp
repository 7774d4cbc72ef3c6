/*
 * Asks the user to confirm an uninstall and queues the request once they do. The app is looked up
 * by id on every draw, and its installation decides the sentence under the title. Nothing is
 * removed here: both buttons report through the outcome, and the caller submits the request after
 * the modal is drawn.
 */
#include "native/backend/backend_request.h"
#include "ui/i18n/message_template.h"
#include "ui/i18n/translation_catalog.h"
#include "ui/views/dialogs/dialog_contents.h"
#include "ui/views/dialogs/dialog_icons.h"
#include "ui/views/dialogs/dialog_layout.h"
#include "ui/views/dialogs/overlay_model.h"
#include "ui/views/dialogs/uninstall_model.h"
#include "ui/widgets/bidi_widgets.h"
#include "ui/widgets/buttons.h"
#include "ui/widgets/palette.h"

namespace tolvane::ui {

namespace {

void uninstall_footer(Ui& ui, DialogOutcome& outcome, const model::ProfileSnapshot& profile,
                      const std::string& app_id) {
  ui.row(interface_rtl(), [&](Ui& row) {
    // This row fills from the right, so Uninstall, drawn first, is right-most and Cancel lies to
    // its left.
    row.row(true, [&](Ui& buttons) {
      if (buttons.keyed("uninstall", [&](Ui& k) { return text_button(k, tr("Uninstall"), ButtonKind::Danger, 110.0f); })
              .clicked) {
        // Queued together with close, so the dialog is gone by the next frame and cannot queue the
        // same uninstall twice.
        outcome.requests.emplace_back(native::request::Uninstall{app_id, profile});
        outcome.close = true;
      }
      if (buttons.keyed("cancel", [&](Ui& k) { return text_button(k, tr("Cancel"), ButtonKind::Outlined, 90.0f); })
              .clicked)
        outcome.close = true;
    });
  });
}

}  // namespace

void uninstall_dialog(Ui& ui, DialogOutcome& outcome, const LauncherApp& app, const std::string& app_id) {
  const AppRow* row = find_app_row(app.apps, app_id);
  // The app can leave the list while the dialog is open; closing avoids using a null row.
  if (row == nullptr) {
    outcome.close = true;
    return;
  }
  const bool rtl = interface_rtl();
  const Palette& palette = palette_for(ui.dark());
  ui.column(
      rtl,
      [&](Ui& column) {
        const std::string title = fill_placeholders(tr("Uninstall {name}?"), {{"name", row->app->name}});
        dialog_header(column, product_icon(*app.profile, app_id), title, "");
        bidi_label_coloured(column, tr(uninstall_sentence(row->installed)), rtl, column.style().font(TextStyle::Body),
                            palette.text_muted, interface_align());
        column.add_space({0.0f, 20.0f});
        uninstall_footer(column, outcome, app.profile, app_id);
      },
      kUninstallDialogWidth);
}

}  // namespace tolvane::ui
