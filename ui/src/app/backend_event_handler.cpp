#include "ui/app/backend_event_handler.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <variant>

#include "feed/machine_profile.h"
#include "job_notices.h"
#include "model/brand_profile.h"
#include "repositories_refreshed.h"
#include "ui/app/check_schedule.h"
#include "ui/i18n/translation_catalog.h"

namespace tolvane::ui {
namespace {

namespace ev = native::event;

// Each event's effect; the result is the event's "changed" answer.
struct EventApplier {
  LauncherApp& app;
  double input_time;

  AppRow* row(std::string_view id) const { return app.row_index.find(app.apps, id); }

  bool operator()(ev::AppCheck& event) const {
    if (AppRow* found = row(event.app_id)) {
      // A failed check does not hide a release an earlier check found, except under the catalog:
      // there every check starts from nothing, so the old release can no longer be installed and
      // the failure is what the card must tell.
      const bool keeps_release = std::holds_alternative<native::CheckNotAvailable>(event.outcome) &&
                                 known_release(*found) && !app.profile->catalog_override;
      // A check that brings the outcome the row holds (most of a refresh's) leaves the row's
      // outcome, and what was worked out from it, as they are.
      if (!keeps_release && found->check.outcome() != event.outcome) found->check = std::move(event.outcome);
      found->check_status = event.from_release_source ? 1 : 0;
    }
    return true;
  }

  bool operator()(ev::RepositoriesRefreshed& event) const {
    if (!event.refresh) return false;
    const bool first = std::exchange(app.awaiting_catalog, false);
    return apply_repositories_refreshed(app, input_time, *event.refresh) || first;
  }

  bool operator()(ev::RepositoryAdded& event) const {
    AddRepositoryState& state =
        app.memory.add_repository ? *app.memory.add_repository : app.memory.add_repository.emplace();
    state.verifying = false;
    if (!event.result) {
      state.error = event.result.error();
      state.result.reset();
    } else if (*event.result) {
      state.result = **event.result;
      state.error.reset();
    }
    return true;
  }

  bool operator()(ev::DownloadCacheState& event) const {
    app.memory.download_cache = DownloadCacheMemory{std::move(event), input_time};
    return false;
  }

  bool operator()(ev::MachineProfile& event) const {
    Result<feed::Profile> profile = feed::deserialize_profile(event.json);
    if (profile) {
      app.computer_report = std::move(*profile);
    } else {
      push_catalog_toast(app.toasts, input_time, "The computer report could not be read.", true);
    }
    return false;
  }

  bool operator()(ev::ChannelBuilds& event) const {
    if (AppRow* found = row(event.app_id)) {
      found->channel_builds =
          ChannelBuildState{std::move(event.lines), static_cast<std::uint8_t>(event.blocked ? 1 : 0)};
    }
    return true;
  }

  bool operator()(ev::LauncherUpdate& event) const {
    const bool changed = launcher_version_changed(app.launcher_release, event.release);
    app.launcher_release = event.release;
    // With automatic updates on, the launcher updates itself instead of asking.
    const bool updates_itself = app.settings.auto_update && app.self_update_supported;
    if (changed && !app.dialog && !app.launcher_progress && !updates_itself) {
      app.dialog = dialog::LauncherUpdate{std::move(event.release)};
    }
    return changed;
  }

  bool operator()(ev::LauncherUpdateFinished&) const {
    app.quit_requested = true;
    return false;
  }

  bool operator()(ev::FeedRefreshed& event) const {
    // The backend keeps the announcements and alerts in one list, told apart by their id's kind.
    app.feed_notices.clear();
    app.feed_alerts.clear();
    for (model::Notice& notice : event.notices) {
      (notice.id.starts_with("alert:") ? app.feed_alerts : app.feed_notices).push_back(std::move(notice));
    }
    for (model::Notice& rename : event.renames) app.feed_notices.push_back(std::move(rename));
    return false;
  }

  bool operator()(ev::InstalledChanged& event) const {
    if (AppRow* found = row(event.app_id)) {
      found->installed = std::move(event.installed);
      found->install_state_known = true;
    }
    return true;
  }

  bool operator()(ev::Progress& event) const {
    if (event.app_id == launcher_id(app)) {
      app.launcher_progress = event.progress;
      if (app.dialog && std::holds_alternative<dialog::LauncherUpdate>(*app.dialog)) app.dialog.reset();
    } else if (AppRow* found = row(event.app_id)) {
      found->progress = event.progress;
      found->download_failure.reset();  // a new attempt runs
    }
    return false;
  }

  bool operator()(ev::PartialDownload& event) const {
    if (AppRow* found = row(event.app_id)) {
      found->partial_download =
          event.partial ? PartialDownloadState{true, event.partial->bytes_on_disk, event.partial->expected_size}
                        : PartialDownloadState{};
    }
    return false;
  }

  bool operator()(ev::DownloadReady& event) const {
    if (AppRow* found = row(event.app_id)) found->installer_kept = event.ready;
    return false;
  }

  bool operator()(ev::Notice& event) const {
    apply_notice(app, input_time, event);
    return true;
  }

  bool operator()(ev::Screenshot& event) const {
    PictureState state =
        event.result ? PictureState{picture::Loaded{std::make_shared<const std::string>(std::move(*event.result))}}
                     : PictureState{picture::Failed{event.result.error()}};
    app.pictures.insert_or_assign(PictureKey{std::move(event.app_id), std::move(event.picture)}, std::move(state));
    return true;
  }

  bool operator()(ev::RefreshStarted&) const {
    app.refresh_running = true;
    return false;
  }

  bool operator()(ev::RefreshFinished& event) const {
    app.refresh_running = false;
    // No list came (no network, a refused catalog): the profile's own list is what there is.
    app.awaiting_catalog = false;
    app.settings.last_check = event.checked_at;
    app.github_limit_until = event.rate_limited_until;
    app.worst_status = event.worst_status;
    // A check that could not reach or trust an app's download index is tried again sooner than the
    // user's interval, a little later after each failure in a row.
    if (std::any_of(app.apps.begin(), app.apps.end(), [](const AppRow& row) { return check_failed(row); })) {
      if (app.failed_checks < UINT32_MAX) ++app.failed_checks;
      app.check_retry_at = event.checked_at + jittered_retry_delay(app.failed_checks, retry_fraction());
    } else {
      app.failed_checks = 0;
      app.check_retry_at.reset();
    }
    return true;
  }
};

}  // namespace

bool launcher_version_changed(const std::optional<model::Release>& known, const model::Release& offered) {
  if (!known) return true;
  return known->version != offered.version;
}

bool handle_backend_event(LauncherApp& app, double input_time, native::BackendEvent&& event) {
  return std::visit(EventApplier{app, input_time}, event);
}

}  // namespace tolvane::ui
