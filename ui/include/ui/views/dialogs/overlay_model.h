#pragma once
// Which modal overlay the window shows, what it is called, and when it ends: the open dialog
// first, else the first feed alert the user has not acknowledged.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <vector>
#include "model/notice.h"

#include "native/backend/backend_request.h"
#include "ui/app/launcher_app.h"
#include "ui/app/platform_hooks.h"
#include "ui/widgets/bidi_widget_model.h"

namespace tolvane::ui {

enum class OverlayKind : std::uint8_t { Dialog, FeedAlert };

// The overlay of this frame.
struct OverlayChoice {
  OverlayKind kind = OverlayKind::Dialog;
  std::string identity;                  // the toolkit id its panel is kept under
  const model::Notice* alert = nullptr;  // FeedAlert: the alert shown, in the app's feed_alerts
};

// The kind text and key text a dialog is told apart by ("notes" and the app id, ...).
struct DialogIdentity {
  std::string_view kind;
  std::string key;
  friend bool operator==(const DialogIdentity&, const DialogIdentity&) = default;
};
DialogIdentity dialog_identity(const Dialog& dialog);

// The open dialog; else the first alert whose id is not among the dismissed notices; else none.
std::optional<OverlayChoice> choose_overlay(const LauncherApp& app);

// Why a dialog ends, in the order the rules are tried.
enum class DialogEnd : std::uint8_t { StaysOpen, CloseFlag, BackdropClick, CloseRequest, Escape };

// What happened around a dialog this frame.
struct DialogSignals {
  bool close_flag = false;        // its content ended it
  bool backdrop_clicked = false;  // a primary click outside the panel
  bool close_requested = false;   // its content asked the toolkit to close it
  bool escape = false;            // Escape was pressed and taken for the dialog (escape_may_close)
};
DialogEnd dialog_end(const DialogSignals& signals);

// Escape belongs to the dialog only while it is the top-most modal layer and no popup is open;
// otherwise it is left to the popup.
bool escape_may_close(bool top_most, bool popup_open);

// What a dialog's buttons asked for in a frame; the overlay applies it once the dialog is drawn.
struct DialogOutcome {
  bool close = false;                            // the dialog ends
  std::vector<native::BackendRequest> requests;  // submitted in this order
  bool quit = false;                             // the program is asked to end
};

// Submits the outcome's requests through the app's backend and asks the hooks to quit when it says so.
void apply_dialog_outcome(LauncherApp& app, const PlatformHooks& hooks, DialogOutcome outcome);

// After the overlay was drawn: a dismissed alert joins the dismissed notices; a dialog that ended
// is dropped. `ended` is the alert's "OK", or a dialog end other than StaysOpen.
void finish_overlay(LauncherApp& app, const OverlayChoice& choice, bool ended);

// The interface language lays rows out right to left.
bool interface_rtl();
// Where texts of the interface language line up: Right in Arabic, else Left.
BidiAlign interface_align();

}  // namespace tolvane::ui
