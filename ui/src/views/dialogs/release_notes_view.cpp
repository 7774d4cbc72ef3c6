/*
 * Draws the release notes dialog in one of two layouts, picked by the profile's catalog_override
 * flag. Both look up their subject again on every draw, take their width and scroll height from
 * the window, and leave the actual closing to the caller by way of outcome.close. They differ in
 * the version text of the heading, the controls around the notes and the handling of a subject
 * that is not found.
 */
#include "model/brand_profile.h"
#include "ui/app/format.h"
#include "ui/details/details_drawer.h"
#include "ui/i18n/message_template.h"
#include "ui/i18n/translation_catalog.h"
#include "ui/toolkit/gui.h"
#include "ui/views/dialogs/dialog_contents.h"
#include "ui/views/dialogs/dialog_icons.h"
#include "ui/views/dialogs/dialog_layout.h"
#include "ui/views/dialogs/overlay_model.h"
#include "ui/views/dialogs/release_notes_model.h"
#include "ui/widgets/bidi_widgets.h"
#include "ui/widgets/buttons.h"
#include "ui/widgets/palette.h"
#include "ui/widgets/release_notes.h"

namespace tolvane::ui {

namespace {

void release_notes_footer(Ui& ui, DialogOutcome& outcome, const model::Release& release) {
  // The outer row follows the interface direction, while the inner one is filled from the right.
  // In a left-to-right interface this puts the link at the left and Close at the far right.
  ui.row(interface_rtl(), [&](Ui& row) {
    const Response link =
        row.keyed("open-on-github", [&](Ui& k) { return link_button(k, tr("Open on GitHub"), release.html_url); });
    row.hover_text(link, release.html_url);
    row.row(true, [&](Ui& buttons) {
      // This assignment replaces any earlier value, so content drawn before the footer cannot use
      // outcome.close to ask for a close.
      outcome.close =
          buttons.keyed("close", [&](Ui& k) { return text_button(k, tr("Close"), ButtonKind::Outlined, 90.0f); })
              .clicked;
    });
  });
}

void catalog_form(Ui& ui, DialogOutcome& outcome, const LauncherApp& app, const std::string& app_id) {
  const Vec2 window = ui.gui().screen_rect().size();
  const bool rtl = interface_rtl();
  ui.column(
      rtl,
      [&](Ui& column) {
        // Without a subject the heading, notes and link are left out, but Close below is still
        // drawn, so the user has a button to leave by.
        if (const auto subject = release_notes_subject(app.apps, app_id, true)) {
          bidi_label(column, subject->heading, rtl, column.style().font(TextStyle::Body), BidiTone::Normal,
                     interface_align());
          column.scroll_area(
              "release-notes-body", ScrollOptions::fitting(release_notes_body_height(window)),
              [&](Ui& body) { body.column(rtl, [&](Ui& notes) { notes_dialog_body(notes, *subject->release); }); });
          product_page_link(column, *app.profile, app_id);
        }
        outcome.close =
            column
                .keyed("close",
                       [&](Ui& k) { return bidi_button(k, tr("Close"), rtl, BidiButtonStyle::Standard, 0.0f, 28.0f); })
                .clicked;
      },
      release_notes_width(window));
}

void github_form(Ui& ui, DialogOutcome& outcome, const LauncherApp& app, const std::string& app_id) {
  const auto subject = release_notes_subject(app.apps, app_id, false);
  // The app or its release can drop out of the list while the dialog is open. Setting close lets
  // show_overlays clear the dialog after this modal returns, and the early return keeps the empty
  // subject from being dereferenced.
  if (!subject) {
    outcome.close = true;
    return;
  }
  const Vec2 window = ui.gui().screen_rect().size();
  const bool rtl = interface_rtl();
  const model::Release& release = *subject->release;
  ui.column(
      rtl,
      [&](Ui& column) {
        std::string subtitle;
        // A release without a date leaves the subtitle empty. The date is filled in after
        // translation, so each language can place {date} where its grammar wants it.
        if (release.published_at) {
          subtitle = fill_placeholders(tr("Released {date}"), {{"date", format_date(*release.published_at)}});
        }
        dialog_header(column, product_icon(*app.profile, app_id), subject->heading, subtitle);
        column.scroll_area(
            "release-notes-body", ScrollOptions::fitting(release_notes_body_height(window)),
            [&](Ui& body) { body.column(rtl, [&](Ui& notes) { notes_rate_limit_note(notes, release.notes); }); });
        column.add_space({0.0f, 12.0f});
        release_notes_footer(column, outcome, release);
      },
      release_notes_width(window));
}

}  // namespace

void release_notes_dialog(Ui& ui, DialogOutcome& outcome, const LauncherApp& app, const std::string& app_id) {
  if (app.profile->catalog_override) {
    catalog_form(ui, outcome, app, app_id);
  } else {
    github_form(ui, outcome, app, app_id);
  }
}

}  // namespace tolvane::ui
