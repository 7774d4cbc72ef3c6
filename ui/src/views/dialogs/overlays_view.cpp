/*
 * Shows at most one overlay per frame in a modal and applies its result once the modal has been
 * drawn. The model picks the overlay; a dialog's content is then drawn by visiting its variant,
 * while an alert has a branch of its own. Dialog buttons leave their wishes in a DialogOutcome,
 * which is combined with the modal's response to decide whether the dialog ends.
 */
#include "ui/views/dialogs/overlays.h"

#include <variant>

#include "ui/views/dialogs/dialog_contents.h"
#include "ui/views/dialogs/overlay_model.h"
#include "ui/widgets/palette.h"

namespace tolvane::ui {

ModalStyle overlay_style(const Palette& palette) {
  ModalStyle style;
  style.backdrop = premultiplied(0x000000, 100);
  style.fill = palette.background;
  style.border = {1.0f, palette.border};
  style.margin = 24.0f;
  style.shadow = {{0.0f, 8.0f}, 24.0f, 0.0f, premultiplied(0x000000, palette.dark ? 140 : 36)};
  return style;
}

namespace {

struct DialogContent {
  Ui& ui;
  DialogOutcome& outcome;
  LauncherApp& app;
  const PlatformHooks& hooks;
  const DialogPages& pages;

  void operator()(const dialog::LauncherUpdate& d) const { launcher_update_dialog(ui, outcome, app, d.release); }
  void operator()(const dialog::ReleaseNotes& d) const { release_notes_dialog(ui, outcome, app, d.app_id); }
  void operator()(const dialog::Uninstall& d) const { uninstall_dialog(ui, outcome, app, d.app_id); }
  void operator()(const dialog::Settings&) const { settings_dialog(ui, outcome, app, hooks, pages); }
  void operator()(const dialog::About&) const {
    // With no about page set, the modal is still shown but stays empty, and the backdrop, a close
    // request or Escape can end it.
    if (pages.about) pages.about(ui, outcome.close, app);
  }
};

}  // namespace

void show_overlays(LauncherApp& app, Gui& gui, const PlatformHooks& hooks, const DialogPages& pages) {
  const std::optional<OverlayChoice> choice = choose_overlay(app);
  if (!choice) return;
  const Palette& palette = palette_for(gui.dark());
  if (choice->kind == OverlayKind::FeedAlert) {
    bool dismissed = false;
    // Neither the backdrop nor Escape nor a close request ends an alert: only its "OK".
    gui.modal(choice->identity, overlay_style(palette),
              [&](Ui& ui) { feed_alert_dialog(ui, *choice->alert, palette.contrast, palette.text_muted, dismissed); });
    finish_overlay(app, *choice, dismissed);
    return;
  }
  // The content gets its payload from a copy: a button may replace or drop the open dialog.
  const Dialog dialog = *app.dialog;
  DialogOutcome outcome;
  const ModalResponse response = gui.modal(choice->identity, overlay_style(palette), [&](Ui& ui) {
    std::visit(DialogContent{ui, outcome, app, hooks, pages}, dialog);
  });
  DialogSignals signals;
  // Read here because outcome is moved from further down, before the final decision is made.
  signals.close_flag = outcome.close;
  signals.backdrop_clicked = response.backdrop_clicked;
  signals.close_requested = response.close_requested;
  // Escape is consumed only when nothing else has ended the dialog, it is top-most and no popup is
  // open. With a popup open the key is left unconsumed here, so one press does not close the
  // dialog beneath it.
  if (dialog_end(signals) == DialogEnd::StaysOpen && escape_may_close(response.top_most, gui.popup_open())) {
    signals.escape = gui.consume_shortcut({}, Key::Escape);
  }
  apply_dialog_outcome(app, hooks, std::move(outcome));
  // The end is worked out a second time because signals.escape may have been set since the first
  // call.
  finish_overlay(app, *choice, dialog_end(signals) != DialogEnd::StaysOpen);
}

}  // namespace tolvane::ui
