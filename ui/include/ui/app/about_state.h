#pragma once
// The about dialog's state, kept for the run in the window's memory and never saved.

namespace tolvane::ui {

// Kept for the run in the window's memory (see UiMemory::about); no record counts as zeros.
struct AboutState {
  double opened_at = 0.0;  // input time the dialog opened at: the emblem's clock starts there
  bool licences = false;   // the licences page is shown instead of the about page

  friend bool operator==(const AboutState&, const AboutState&) = default;
};

}  // namespace tolvane::ui
