/*
 * Turns one app row and its state into the translated texts shown for it: version labels, a status
 * label with a tone, and hover text. job_status_label decides the status line by precedence,
 * falling back to status_labels when no job, failure or paused download has a say, and borrowing
 * check_failure_key for a failed check. status_hover_text reads the same row separately to give
 * the reason behind a failure. Nothing here changes the row or keeps state between calls.
 */
#include "ui/app/app_labels.h"

#include "job_notices.h"
#include "model/brand_profile.h"
#include "model/release_display.h"
#include "model/version.h"
#include "ui/app/check_schedule.h"
#include "ui/app/ostrel_update.h"
#include "ui/i18n/message_template.h"
#include "ui/i18n/translation_catalog.h"

namespace tolvane::ui {
namespace {

// Translates here, so callers pass the English key; passing text that is already translated would
// look it up a second time.
StatusLabel label(std::string_view english, StatusTone tone) { return {std::string(tr(english)), tone}; }

}  // namespace

std::optional<std::string> latest_version_label(const AppRow& row) {
  const model::Release* release = known_release(row);
  if (!release) return std::nullopt;
  return model::release_display_text(*row.profile, *row.app, *release);
}

// Three outcomes: none when not installed, a bare "Installed" when installed but the version is
// unknown, else the version's display text. known_release may be null here and is handed on as it
// is.
std::optional<std::string> installed_version_label(const AppRow& row) {
  if (!row.installed) return std::nullopt;
  const model::SemVer* version = installed_version(row);
  if (!version) return std::string(tr("Installed"));
  // Named as the card names the latest release, so that one release never reads two ways (a title
  // "1.4.2 r3" beside the package version 1.4.203), also once a newer release is known.
  return model::installed_display_text(*row.profile, *version, *row.app, known_release(row));
}

// installs_supported changes only the Available wording. Checking leaves the switch for the final
// return, which also gives any value outside the enum a label.
StatusLabel status_labels(AppState state, bool installs_supported) {
  switch (state) {
    case AppState::Available:
      return label(installs_supported ? "Available to install" : "Available", StatusTone::Accent);
    case AppState::UpToDate:
      return label("Installed · up to date", StatusTone::Success);
    case AppState::UpdateAvailable:
      return label("Update available", StatusTone::Warning);
    case AppState::Installed:
      return label("Installed", StatusTone::Muted);
    case AppState::NotAvailableHere:
      return label("Not available here", StatusTone::Faint);
    case AppState::ComingSoon:
      return label("Coming soon", StatusTone::Faint);
    case AppState::Checking:
      break;
  }
  return label("Checking…", StatusTone::Faint);
}

// Returns an untranslated key, which label() translates. Without a failed check it is "Not
// available"; a failure with no specific fault reads "Offline".
std::string_view check_failure_key(const AppRow& row) {
  const auto* failed = row.check ? std::get_if<native::CheckNotAvailable>(&*row.check) : nullptr;
  if (failed == nullptr) return "Not available";
  switch (failed->fault) {
    case native::CheckFault::SignatureInvalid:
      return "Signature not valid";
    case native::CheckFault::Expired:
      return "Expired";
    case native::CheckFault::NotFound:
      return "Not found";
    case native::CheckFault::Offline:
    case native::CheckFault::None:
      break;
  }
  return "Offline";
}

// The first reason that applies wins: reconnecting, then a failed download, then a failed check. A
// reconnect with an empty reason falls through to the later ones.
std::optional<std::string> status_hover_text(const AppRow& row) {
  // While a download reconnects, why its last attempt failed.
  if (row.progress && row.progress->stage == native::ProgressStage::Reconnecting && !row.progress->reason.empty()) {
    return fill_placeholders(tr("Reconnecting: {reason}"), {{"reason", job_failure_reason(row.progress->reason)}});
  }
  if (row.download_failure) {
    return fill_placeholders(tr("Couldn't download: {f}"), {{"f", job_failure_reason(*row.download_failure)}});
  }
  if (row.check) {
    if (const auto* failed = std::get_if<native::CheckNotAvailable>(&*row.check)) {
      // The check's reason is inserted as it stands, whereas the two job reasons above go through
      // job_failure_reason first.
      return fill_placeholders(tr("Couldn't check for updates: {f}"), {{"f", failed->reason}});
    }
  }
  return std::nullopt;
}

// An update managed by Ostrel comes before everything, even a running job. Next comes the job's
// stage, and only without a job the failure, the paused download, the failed check and the plain
// state.
StatusLabel job_status_label(const AppRow& row, AppState state, bool installs_supported) {
  if (row.profile->catalog_override && ostrel_managed_update(row)) {
    return label("Update available — open Ostrel to update", StatusTone::Warning);
  }
  // Picks between update and download wording: the same Downloading stage reads "Updating…" for an
  // installed app and "Downloading…" otherwise.
  const bool installed = is_installed_state(state);
  if (!row.progress) {
    // Said before a kept partial file: the main action resumes it, the status line says why it stopped.
    if (row.download_failure) return label(installed ? "Update failed" : "Download failed", StatusTone::Warning);
    if (row.partial_download.present)
      return label(installed ? "Update paused" : "Download paused", StatusTone::Warning);
    // A check that failed says why ("Offline"), not that the app has nothing for this computer.
    if (state == AppState::NotAvailableHere && check_failed(row))
      return label(check_failure_key(row), StatusTone::Warning);
    return status_labels(state, installs_supported);
  }
  // The status line names the stage the action area's bar shows.
  switch (row.progress->stage) {
    case native::ProgressStage::Downloading:
      return label(installed ? "Updating…" : "Downloading…", StatusTone::Accent);
    case native::ProgressStage::Reconnecting:
      return label("Reconnecting…", StatusTone::Warning);
    case native::ProgressStage::Verifying:
      return label("Verifying checksum…", StatusTone::Accent);
    case native::ProgressStage::WaitingForOtherApp:
      return label("Waiting for another app…", StatusTone::Accent);
    case native::ProgressStage::Installing:
      return label("Installing…", StatusTone::Accent);
    case native::ProgressStage::Removing:
      return label("Removing…", StatusTone::Accent);
  }
  // Reached only by a stage the switch does not name; the row then reads as if no job ran.
  return status_labels(state, installs_supported);
}

}  // namespace tolvane::ui
