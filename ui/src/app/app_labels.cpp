#include "ui/app/app_labels.h"

#include "model/brand_profile.h"
#include "model/version.h"
#include "ui/app/ostrel_update.h"
#include "ui/details/release_version_text.h"
#include "ui/i18n/catalog.h"

namespace tolvane::ui {
namespace {

StatusLabel label(std::string_view english, StatusTone tone) { return {std::string(tr(english)), tone}; }

}  // namespace

std::optional<std::string> latest_version_label(const AppRow& row) {
  const native::Release* release = known_release(row);
  if (!release) return std::nullopt;
  if (native::active_profile().catalog_override) return release_version_text(*row.app, *release);
  return native::version_label(*release);
}

std::optional<std::string> installed_version_label(const AppRow& row) {
  if (!row.installed) return std::nullopt;
  if (const native::SemVer* version = installed_version(row)) return native::to_string(*version);
  return std::string(tr("Installed"));
}

StatusLabel status_labels(AppState state, bool installs_supported) {
  switch (state) {
    case AppState::Available:
      return label(installs_supported ? "Available to install" : "Available", StatusTone::Accent);
    case AppState::UpToDate: return label("Installed · up to date", StatusTone::Success);
    case AppState::UpdateAvailable: return label("Update available", StatusTone::Warning);
    case AppState::Installed: return label("Installed", StatusTone::Muted);
    case AppState::NotAvailableHere: return label("Not available here", StatusTone::Faint);
    case AppState::ComingSoon: return label("Coming soon", StatusTone::Faint);
    case AppState::Checking: break;
  }
  return label("Checking…", StatusTone::Faint);
}

StatusLabel job_status_label(const AppRow& row, AppState state, bool installs_supported) {
  if (native::active_profile().catalog_override && ostrel_managed_update(row)) {
    return label("Update available — open Ostrel to update", StatusTone::Warning);
  }
  const bool installed = is_installed_state(state);
  if (!row.progress) {
    if (row.partial_download.present) return label(installed ? "Update paused" : "Download paused", StatusTone::Warning);
    return status_labels(state, installs_supported);
  }
  switch (row.progress->stage) {
    case native::ProgressStage::Downloading:
      return label(installed ? "Updating…" : "Downloading…", StatusTone::Accent);
    case native::ProgressStage::Reconnecting: return label("Reconnecting…", StatusTone::Warning);
    default: return status_labels(state, installs_supported);
  }
}

}  // namespace tolvane::ui
