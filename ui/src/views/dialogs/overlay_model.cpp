/*
 * Decides which single overlay a frame shows and what its end changes, without drawing anything.
 * An open dialog takes precedence over feed alerts, and the choice carries a string identity for
 * the modal. After drawing, the gathered signals are reduced to one reason for ending, and only
 * then is the dialog cleared or the alert's id stored as dismissed.
 */
#include "ui/views/dialogs/overlay_model.h"

#include "model/release.h"
#include "ui/i18n/translation_catalog.h"

namespace tolvane::ui {

namespace {

struct IdentityOf {
  DialogIdentity operator()(const dialog::LauncherUpdate& d) const { return {"launcher-update", d.release.tag}; }
  DialogIdentity operator()(const dialog::ReleaseNotes& d) const { return {"notes", d.app_id}; }
  DialogIdentity operator()(const dialog::Uninstall& d) const { return {"uninstall", d.app_id}; }
  DialogIdentity operator()(const dialog::Settings&) const { return {"settings", {}}; }
  DialogIdentity operator()(const dialog::About&) const { return {"kesmark-about", {}}; }
};

}  // namespace

DialogIdentity dialog_identity(const Dialog& dialog) { return std::visit(IdentityOf{}, dialog); }

std::optional<OverlayChoice> choose_overlay(const LauncherApp& app) {
  if (app.dialog) {
    const DialogIdentity id = dialog_identity(*app.dialog);
    // Kind texts hold no "/", so the key, last, cannot make two dialogs look alike.
    return OverlayChoice{OverlayKind::Dialog, "dialog/" + std::string(id.kind) + "/" + id.key, nullptr};
  }
  // The first alert in list order whose id is not dismissed wins: with A dismissed and B and C
  // left, B shows now and C only after B's id is stored. The pointer refers into app.feed_alerts,
  // so the choice must be used before that list changes.
  for (const model::Notice& alert : app.feed_alerts) {
    if (app.settings.dismissed_notices.count(alert.id) == 0) {
      return OverlayChoice{OverlayKind::FeedAlert, "feed_alert/" + alert.id, &alert};
    }
  }
  return std::nullopt;
}

DialogEnd dialog_end(const DialogSignals& signals) {
  if (signals.close_flag) return DialogEnd::CloseFlag;
  if (signals.backdrop_clicked) return DialogEnd::BackdropClick;
  if (signals.close_requested) return DialogEnd::CloseRequest;
  if (signals.escape) return DialogEnd::Escape;
  return DialogEnd::StaysOpen;
}

bool escape_may_close(bool top_most, bool popup_open) { return top_most && !popup_open; }

void apply_dialog_outcome(LauncherApp& app, const PlatformHooks& hooks, DialogOutcome outcome) {
  // Requests are submitted before the quit hook runs, so one gathered in the same frame as a quit
  // still reaches the backend.
  for (native::BackendRequest& request : outcome.requests) app.backend->submit(std::move(request));
  if (outcome.quit && hooks.request_quit) hooks.request_quit();
}

void finish_overlay(LauncherApp& app, const OverlayChoice& choice, bool ended) {
  if (!ended) return;
  if (choice.kind == OverlayKind::FeedAlert) {
    if (choice.alert != nullptr) app.settings.dismissed_notices.insert(choice.alert->id);
    return;
  }
  app.dialog.reset();
}

bool interface_rtl() { return current_language().code == "ar"; }

BidiAlign interface_align() { return interface_rtl() ? BidiAlign::Right : BidiAlign::Left; }

}  // namespace tolvane::ui
