/*
 * Shows the dialog that offers a new launcher version and turns the user's choice into an outcome.
 * Nothing is installed here: the update is only added to the outcome's requests, while the
 * download page is opened directly. Control runs from the dialog to the row with the release link
 * and on to the buttons, which all write to the same outcome.
 */
#include "model/version.h"
#include "native/backend/backend_request.h"
#include "ui/app/launcher_download.h"
#include "ui/i18n/message_template.h"
#include "ui/i18n/translation_catalog.h"
#include "ui/toolkit/gui.h"
#include "ui/views/dialogs/dialog_contents.h"
#include "ui/views/dialogs/dialog_icons.h"
#include "ui/views/dialogs/dialog_layout.h"
#include "ui/views/dialogs/overlay_model.h"
#include "ui/widgets/bidi_widgets.h"
#include "ui/widgets/buttons.h"
#include "ui/widgets/palette.h"

namespace tolvane::ui {

namespace {

// The first button depends on whether this launcher can replace itself. Either choice closes the
// dialog, as does "Later", which asks for nothing else.
void launcher_update_buttons(Ui& ui, DialogOutcome& outcome, const LauncherApp& app, const model::Release& release) {
  if (app.self_update_supported) {
    const Response update = ui.keyed("update-and-restart", [&](Ui& k) {
      return text_button(k, tr("Update and restart"), ButtonKind::Filled, 0.0f);
    });
    ui.hover_text(update, tr("Downloads the new version, replaces this one and opens it again"));
    if (update.clicked) {
      outcome.requests.emplace_back(native::request::UpdateLauncher{});
      outcome.close = true;
    }
  } else if (ui.keyed("download", [&](Ui& k) {
                 return text_button(k, tr("Download"), ButtonKind::Filled, 0.0f);
               }).clicked) {
    // Without self-update the user gets an address chosen for this profile, release, system and
    // processor type.
    ui.gui().open_url(launcher_download_url(*app.profile, release, app.platform_os, app.platform_arch));
    outcome.close = true;
  }
  if (ui.keyed("later", [&](Ui& k) { return text_button(k, tr("Later"), ButtonKind::Outlined, 80.0f); }).clicked)
    outcome.close = true;
}

void launcher_update_whats_new(Ui& ui, DialogOutcome& outcome, const LauncherApp& app, const model::Release& release) {
  ui.row(interface_rtl(), [&](Ui& row) {
    row.keyed("whats-new", [&](Ui& k) { return link_button(k, tr("What's new"), release.html_url); });
    // This inner row runs from right to left in either interface direction, so the main button
    // stands at the right with "Later" to its left.
    row.row(true, [&](Ui& buttons) { launcher_update_buttons(buttons, outcome, app, release); });
  });
}

}  // namespace

void launcher_update_dialog(Ui& ui, DialogOutcome& outcome, const LauncherApp& app, const model::Release& release) {
  const Vec2 window = ui.gui().screen_rect().size();
  const bool rtl = interface_rtl();
  const Palette& palette = palette_for(ui.dark());
  ui.column(
      rtl,
      [&](Ui& column) {
        const std::string version = model::version_label(release);
        // The version is filled in after translation, so each language can place it where its
        // sentence needs it.
        const std::string title = fill_placeholders(tr("Tolvane {version} is available."), {{"version", version}});
        dialog_header(column, &launcher_icon(*app.profile), title, "");
        bidi_label_coloured(column,
                            tr("A new version is available. Would you like to relaunch with the updated version?"), rtl,
                            column.style().font(TextStyle::Body), palette.text_muted, interface_align());
        column.add_space({0.0f, 14.0f});
        launcher_update_whats_new(column, outcome, app, release);
      },
      launcher_update_width(window));
}

}  // namespace tolvane::ui
