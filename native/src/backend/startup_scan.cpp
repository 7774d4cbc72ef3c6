/*
 * Looks at the machine once in the background of a start: it prunes old downloads, reports a
 * machine profile where the catalog is overridden, and then reports which apps are installed and
 * how their downloads stand. The installed-app report is also used by the catalog jobs after they
 * install a new catalog.
 */
#include "native/backend/startup_scan.h"

#include <chrono>

#include "native/download/download.h"
#include "native/log_targets.h"
#include "platform/log.h"

namespace tolvane::native {

namespace {

constexpr std::string_view kLogTarget = log_targets::kBackend;
constexpr std::chrono::seconds kPartialAgeLimit{2'592'000};  // 30 days
constexpr std::chrono::seconds kOtherAgeLimit{604'800};      // 7 days

}  // namespace

void report_installed_apps(const model::BrandProfile& profile, BackendState& state, InstalledPrograms& programs,
                           const model::Manifest& manifest) {
  for (const model::ProfileApp& app : profile.apps) {
    std::optional<model::InstalledApp> found = programs.detect(profile, app, manifest);
    state.installed.with([&](auto& installed) {
      if (found) {
        // Copies the app, because the event below moves `found` away; the state is thus up to date
        // before the event is queued.
        installed.insert_or_assign(app.id, *found);
      } else {
        installed.erase(app.id);
      }
    });
    push_backend_event(state.events, event::InstalledChanged{app.id, std::move(found)});
  }
}

void startup_scan_job(const StartupScanJob& job, const BackendServices& services) {
  BackendState& state = *job.state;
  // The profile the scan was started with, whatever catalog is installed while it runs: the refresh
  // that installs one reports that catalog's apps itself.
  const model::BrandProfile& profile = *job.profile;
  // Partial files get the longer limit, 30 days against 7, so a paused download can still be
  // resumed weeks later.
  if (!profile.catalog_override) prune_stale_downloads(downloads_dir(job.dirs), kPartialAgeLimit, kOtherAgeLimit);

  if (profile.catalog_override) {
    std::optional<std::string> json = services.channel ? services.channel->machine_profile_json() : std::nullopt;
    if (json) push_backend_event(state.events, event::MachineProfile{std::move(*json)});
  }

  if (services.installed) {
    report_installed_apps(profile, state, *services.installed, state.manifest.copy());
  } else {
    platform::log(platform::LogLevel::Warn, kLogTarget, "installed-program detection isn't available in this build");
  }

  if (services.installed) {
    // Runs after the installed report, so `state.installed` already holds this scan's findings
    // when the download state is worked out.
    for (const model::ProfileApp& app : profile.apps) {
      services.installed->report_download_state(profile, app, state, job.dirs, job.platform,
                                                job.preferences.preferred_kinds);
    }
  } else {
    platform::log(platform::LogLevel::Warn, kLogTarget, "the download state isn't available in this build");
  }
  // Must stay the last step and be reached on every path, hence the missing services above are
  // logged rather than returned on.
  state.scan_running.exchange(false);
}

}  // namespace tolvane::native
