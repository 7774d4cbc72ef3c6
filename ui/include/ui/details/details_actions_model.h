#pragma once
// The "…" menu of an app on its card, its table row and its details panel: which secondary actions
// apply to the app in its current state, in their fixed order, and what choosing one does. The
// drawing lives in details_actions.h.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ui/app/app_row.h"
#include "ui/app/app_state.h"
#include "ui/app/launcher_app.h"

namespace tolvane::ui {

enum class DetailsActionKind : std::uint8_t {
  ReleaseNotes,
  DownloadAgain,
  Open,
  Reveal,
  Reinstall,
  Uninstall,
  DownloadOption,  // opens `url`: a download of this computer's system
  Link,            // opens `url`: a web page of the app
  Hide,
  Unhide,
};

// One item of the menu.
struct DetailsAction {
  DetailsActionKind kind = DetailsActionKind::ReleaseNotes;
  std::string label;  // translated
  std::string url;    // DownloadOption and Link
  bool separator_before = false;
  bool enabled = true;  // only Reinstall is ever disabled: while the build is blocked
  bool danger = false;  // drawn in the danger colour

  friend bool operator==(const DetailsAction&, const DetailsAction&) = default;
};

// What the menu of `row` shows. `link_items` adds the app's web pages (cards and table rows; the
// details panel shows its own). Links that are no absolute http or https address are left out.
std::vector<DetailsAction> details_action_items(const LauncherApp& app, const AppRow& row, AppState state,
                                                bool link_items);

// Does what choosing `action` of the menu of `app_id` asks: requests to the backend, the dialog
// to open, the hidden set, or the address to open, which it returns (empty for the others).
// An Install is never sent for an app whose build is blocked.
std::string apply_details_action(LauncherApp& app, std::string_view app_id, const DetailsAction& action);

// The download options of a download-only copy: each default package kind of the system with an
// asset of the latest release, labelled "{kind} · {size}" (powers of 1024) with its address.
std::vector<DetailsAction> download_options(const AppRow& row, std::uint8_t platform_os, std::uint8_t platform_arch);

}  // namespace tolvane::ui
