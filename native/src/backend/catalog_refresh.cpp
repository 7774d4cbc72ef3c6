/*
 * Brings a repository catalog into force and tells the window what follows from it, either from
 * the stored copy or through a full refresh. Both jobs collect the installed ids, obtain a
 * catalog, check that the repository list is still the one it was read for, install it, and then
 * look for the apps of the new profile. The full refresh goes on to ask the channel about each app
 * and the launcher. Results go into the shared BackendState and out as events, and
 * `refresh_running` keeps the stored-copy job out of a running refresh.
 */
#include "native/backend/catalog_refresh.h"

#include <string>
#include <unordered_set>

#include "model/version.h"
#include "native/backend/startup_scan.h"
#include "native/log_targets.h"
#include "native/runtime/clock.h"
#include "platform/log.h"

namespace tolvane::native {

namespace {

constexpr std::string_view kLogTarget = log_targets::kBackend;

std::int64_t now_seconds() { return static_cast<std::int64_t>(unix_now()); }

// The services this job cannot do without.
bool complete(const BackendServices& s) { return s.installed && s.repositories && s.channel; }

// Clears the flag before queueing the event, so whoever reacts to RefreshFinished already finds
// the refresh over and can start another.
void finish(BackendState& state) {
  state.refresh_running = false;
  push_backend_event(state.events, event::RefreshFinished{std::nullopt, now_seconds(), 0});
}

// The ids that count as installed: those the backend knows, corrected by a look at each app of
// the active profile now.
std::unordered_set<std::string> installed_ids(const model::BrandProfile& profile, BackendState& state,
                                              InstalledPrograms& programs, const model::Manifest& manifest) {
  // Ids outside the profile keep their known state, while for the profile's own apps the fresh
  // look wins. With a and b known, a profile of b and c, and only c detected, the result is a and
  // c.
  std::unordered_set<std::string> installed;
  state.installed.with([&](const auto& known) {
    for (const auto& [id, app] : known) installed.insert(id);
  });
  for (const model::ProfileApp& app : profile.apps) {
    if (programs.detect(profile, app, manifest)) {
      installed.insert(app.id);
    } else {
      installed.erase(app.id);
    }
  }
  return installed;
}

}  // namespace

// Leaves quietly when there is nothing usable: unlike the full refresh it sends no started or
// finished event, so the window sees either a new catalog or no change.
void catalog_from_cache_job(const CatalogRefreshJob& job, const BackendServices& services) {
  BackendState& state = *job.state;
  if (!complete(services)) return;
  // A refresh under way reads the new list itself (once more when the list changed meanwhile).
  // Only the window's thread starts refreshes, and this runs on it: none can start meanwhile.
  if (state.refresh_running) return;
  RepositoryService& repositories = *services.repositories;
  const model::Manifest manifest = state.manifest.copy();
  std::shared_ptr<const RepositoryRefresh> cached = repositories.read_cache(
      job.agent, job.data_root, installed_ids(*job.profile, state, *services.installed, manifest));
  // A copy read for a list that has since been replaced is dropped, since installing it would
  // bring back repositories the user may have removed.
  if (!cached || !repositories.list_unchanged(*cached)) return;
  if (Result<void> installed_catalog = repositories.install_catalog(*cached); !installed_catalog) {
    platform::log(platform::LogLevel::Warn, kLogTarget,
                  "Stored repository catalog rejected: " + installed_catalog.error());
    return;
  }
  // Queued before the installed-app events, so the window knows the new catalog's rows by the time
  // their states arrive.
  push_backend_event(state.events, event::RepositoriesRefreshed{cached});
  // The catalog just installed is the profile in force from here on.
  report_installed_apps(*model::active_profile(), state, *services.installed, manifest);
}

// Every return after RefreshStarted must clear `refresh_running` and queue RefreshFinished; a path
// that skips this leaves the window waiting and makes the stored-copy job return early from then
// on. The flag is not set here, so that falls to the code that starts the job.
void kes_backend_job(const CatalogRefreshJob& job, const BackendServices& services) {
  BackendState& state = *job.state;
  push_backend_event(state.events, event::RefreshStarted{});
  if (!complete(services)) {
    platform::log(platform::LogLevel::Warn, kLogTarget, "the catalog refresh isn't available in this build");
    finish(state);
    return;
  }

  InstalledPrograms& programs = *services.installed;
  RepositoryService& repositories = *services.repositories;
  ChannelService& channel = *services.channel;
  const model::Manifest manifest = state.manifest.copy();
  // Taken from the profile the job was started with, as the new catalog is not known yet. Both
  // tries below use this same set.
  const std::unordered_set<std::string> installed = installed_ids(*job.profile, state, programs, manifest);

  std::shared_ptr<const RepositoryRefresh> refresh = repositories.refresh(job.agent, job.data_root, installed);
  // The user replaced the list while it ran: once more with the new list.
  if (!repositories.list_unchanged(*refresh)) {
    refresh = repositories.refresh(job.agent, job.data_root, installed);
  }
  // A list that changed during the second try too ends the job without installing anything, so
  // repeated edits cannot keep it looping.
  if (!repositories.list_unchanged(*refresh)) {
    finish(state);
    return;
  }
  if (Result<void> installed_catalog = repositories.install_catalog(*refresh); !installed_catalog) {
    push_backend_event(state.events, event::RefreshFinished{std::nullopt, now_seconds(), 0});
    state.refresh_running = false;
    platform::log(platform::LogLevel::Warn, kLogTarget, "Repository catalog rejected: " + installed_catalog.error());
    return;
  }
  push_backend_event(state.events, event::RepositoriesRefreshed{refresh});

  // The catalog just installed is the profile in force from here on.
  const model::ProfileSnapshot installed_profile = model::active_profile();
  // This reference points into `installed_profile`, so the snapshot has to live until the last row
  // is reported.
  const model::BrandProfile& profile = *installed_profile;
  report_installed_apps(profile, state, programs, manifest);

  channel.refresh(job.agent, profile);
  // Emptied because the rows below only add entries: an app that now has no release, or has left
  // the catalog, would otherwise keep its old one.
  state.releases.with([](auto& releases) { releases.clear(); });
  state.launcher_release.set(std::nullopt);

  const auto report_row = [&](const model::ProfileApp& row, bool launcher_row) {
    CheckOutcome outcome = channel.release(profile, row);
    // `found` points into `outcome`, so its uses must stay ahead of the move into AppCheck at the
    // end.
    if (const auto* found = std::get_if<CheckFound>(&outcome)) {
      if (!launcher_row) {
        state.releases.with([&](auto& releases) { releases.insert_or_assign(row.id, found->release); });
      } else {
        // Without a self-update service the running version is unknown, and no launcher update is
        // offered.
        const std::optional<model::SemVer> running =
            services.self_update ? services.self_update->current_version() : std::nullopt;
        if (found->release.version && running && model::compare_versions(*found->release.version, *running)) {
          state.launcher_release.set(found->release);
          push_backend_event(state.events, event::LauncherUpdate{found->release});
        }
      }
    }
    ChannelFindings findings = channel.builds(row.id);
    push_backend_event(state.events, event::ChannelBuilds{row.id, std::move(findings.lines), findings.blocked});
    if (!launcher_row) push_backend_event(state.events, event::AppCheck{std::move(outcome), row.id, false});
  };
  for (const model::ProfileApp& app : profile.apps) report_row(app, false);
  if (!profile.launcher.id.empty()) report_row(profile.launcher, true);

  // Reached only by a refresh that ran to its end; the early returns above leave the previous time
  // standing. It is set before `finish`, so the new time is in place when the event goes out.
  state.last_refresh.set(now_seconds());
  finish(state);
}

}  // namespace tolvane::native
