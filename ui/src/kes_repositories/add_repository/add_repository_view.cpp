/*
 * Draws the body of the add-repository popup for one frame and turns its clicks into calls on the
 * model. add_repository_window returns at once unless state.open is set; it then shows the result
 * page when state.result holds a repository and the input page otherwise, with state.error and the
 * Cancel button below either. The pages keep nothing of their own: what they change in
 * AddRepositoryState decides what is drawn later in this frame and in the next.
 */
#include <string>

#include "ui/i18n/translation_catalog.h"
#include "ui/kes_repositories/add_repository_model.h"
#include "ui/kes_repositories/repository_list.h"
#include "ui/kes_repositories/repository_list_model.h"
#include "ui/toolkit/gui.h"
#include "ui/widgets/bidi_widgets.h"
#include "ui/widgets/button_model.h"
#include "ui/widgets/scoped_buttons.h"

namespace tolvane::ui {

namespace {

constexpr float kSpinnerSize = 16.0f;

void input_view(Ui& ui, LauncherApp& app, AddRepositoryState& state, bool rtl, BidiAlign align) {
  const bidi::FontId body = ui.style().font(TextStyle::Body);
  TextFieldOptions field;
  field.width = ui.available_width();
  // The fields are locked while verifying, so they go on showing the input that the running
  // request was built from.
  ui.enable_scope(!state.verifying, [&](Ui& fields) {
    field.label = tr("Repository URL (HTTPS)");
    bidi_label(fields, field.label, rtl, body, BidiTone::Normal, align);
    fields.text_field("url", state.url, field);
    field.label = tr("Ed25519 public key (base64, 32 bytes)");
    bidi_label(fields, field.label, rtl, body, BidiTone::Normal, align);
    fields.text_field("key", state.key, field);
  });
  ui.row(rtl, [&](Ui& row) {
    if (fetch_verify_button(row, can_fetch(state)).clicked) {
      // start_fetch checks can_fetch again and sets verifying. A further click therefore submits
      // nothing until verifying is cleared, and the test of state.verifying below already shows
      // the spinner in the frame of the click.
      if (auto request = start_fetch(state)) app.backend->submit(std::move(*request));
    }
  });
  if (state.verifying) {
    bidi_label(ui, tr("Verifying repository\u2026"), rtl, body, BidiTone::Normal, align);
    ui.row(rtl, [&](Ui& row) {
      const Response spot = row.allocate("spinner", {kSpinnerSize, kSpinnerSize}, Sense::Hover);
      row.spinner(spot.rect, row.visuals().text_colour());
    });
  }
}

// Needs state.result to be set, since it is dereferenced without a check; add_repository_window
// calls this only in that case.
void result_view(Ui& ui, LauncherApp& app, AddRepositoryState& state, bool rtl, BidiAlign align) {
  const bidi::FontId body = ui.style().font(TextStyle::Body);
  // A copy, because go_back empties state.result while this function is still running.
  const feed::RepositoryConfig verified = *state.result;
  bidi_label(ui, tr("Verified repository"), rtl, body, BidiTone::Normal, align);
  bidi_label(ui, rtl ? verified.name.ar : verified.name.en, rtl, ui.style().font(TextStyle::Heading), BidiTone::Strong,
             align);
  // The URL, and the key further down, are passed as left-to-right even in an Arabic interface;
  // only their alignment follows the language.
  bidi_label(ui, verified.url, false, body, BidiTone::Normal, align);
  bidi_label(ui, repository_app_count(verified.product_count), rtl, body, BidiTone::Normal, align);
  bidi_label(ui, tr("This public key will be pinned for future refreshes."), rtl, body, BidiTone::Normal, align);
  bidi_label(ui, verified.public_key, false, body, BidiTone::Normal, align);
  ui.row(rtl, [&](Ui& row) {
    if (row.keyed("add-repository",
                  [&](Ui& k) {
                    return bidi_button(k, tr("Add repository"), rtl, BidiButtonStyle::Standard, 0.0f,
                                       kCompactButtonHeight);
                  })
            .clicked) {
      // The return value is not needed here: success clears state.open, and a refusal fills
      // state.error, which add_repository_window reads after this page and so shows in the same
      // frame.
      confirm_repository(state, app.settings.kesmark.repositories);
    }
    if (row.keyed("back",
                  [&](Ui& k) {
                    return bidi_button(k, tr("Back"), rtl, BidiButtonStyle::Standard, 0.0f, kCompactButtonHeight);
                  })
            .clicked)
      go_back(state);
  });
}

}  // namespace

void add_repository_window(Ui& ui, LauncherApp& app, AddRepositoryState& state, bool rtl) {
  if (!state.open) return;
  // From the program window's width: the popup frame around the body is as wide as the body.
  const float width = add_repository_body_width(ui.gui().screen_rect().width());
  const BidiAlign align = rtl ? BidiAlign::Right : BidiAlign::Left;
  ui.column(
      rtl,
      [&](Ui& body) {
        bidi_label(body, tr("Add repository\u2026"), rtl, body.style().font(TextStyle::Heading), BidiTone::Strong,
                   align);
        if (state.result) {
          result_view(body, app, state, rtl, align);
        } else {
          input_view(body, app, state, rtl, align);
        }
        if (state.error) {
          bidi_label(body, tr("The repository could not be added."), rtl, body.style().font(TextStyle::Body),
                     BidiTone::Normal, align);
          bidi_label(body, *state.error, rtl, body.style().font(TextStyle::Body), BidiTone::Normal, align);
        }
        body.row(rtl, [&](Ui& row) {
          if (row.keyed(
                     "cancel",
                     [&](Ui& k) { return bidi_button(k, tr("Cancel"), rtl, BidiButtonStyle::Standard, 100.0f, 30.0f); })
                  .clicked) {
            // This only clears the open flag, so the current frame is finished as usual and the
            // next call returns at the top.
            cancel_add_repository(state);
          }
        });
      },
      width);
}

}  // namespace tolvane::ui
