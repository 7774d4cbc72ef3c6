/*
 * Takes the window's requests and turns each into a direct action or a detached worker job. submit
 * picks the branch by request type; the slow work runs on workers that share the state, and
 * outcomes come back as events which take_events drains. Two flags in the state keep refreshes and
 * scans from overlapping, and the jobs map does the same per app. Whoever claims a flag or an
 * entry has to give it back when its worker can't be started. Services may be absent, in which
 * case the request ends in a log line and often a notice.
 */
#include "native/backend/backend.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <system_error>
#include <type_traits>

#include "model/profile_lookup.h"
#include "native/app_helpers/app_helpers.h"
#include "native/backend/catalog_refresh.h"
#include "native/backend/startup_scan.h"
#include "native/download/download.h"
#include "native/log_targets.h"
#include "native/runtime/clock.h"
#include "native/runtime/worker.h"
#include "native/screenshots/screenshots.h"
#include "native/source/feed_refresh.h"
#include "native/source/release_source.h"
#include "platform/log.h"
#include "platform/path_text.h"

namespace tolvane::native {

namespace {

constexpr std::string_view kLogTarget = log_targets::kBackend;
// An unforced refresh waits this long after the last completed one.
constexpr std::int64_t kRefreshInterval = 240;
// The launcher's name where the active profile has no launcher row.
constexpr std::string_view kFallbackLauncherName = "Tolvane";

void log_line(platform::LogLevel level, const std::string& message) { platform::log(level, kLogTarget, message); }

void not_available(const std::string& what) {
  log_line(platform::LogLevel::Warn, what + " isn't available in this build");
}

// Keeps notices readable for a profile whose launcher row is empty.
std::string launcher_name(const model::BrandProfile& profile) {
  const std::string& name = profile.launcher.name;
  return name.empty() ? std::string(kFallbackLauncherName) : name;
}

// True when `after` holds an enabled repository that `before` had not enabled (by id, address and
// key: a repository whose key changed is checked again too).
bool adds_enabled_repository(const std::vector<feed::RepositoryConfig>& before,
                             const std::vector<feed::RepositoryConfig>& after) {
  const auto same = [](const feed::RepositoryConfig& a, const feed::RepositoryConfig& b) {
    return a.id == b.id && a.url == b.url && a.public_key == b.public_key;
  };
  // With A enabled and B disabled before, enabling B returns true; removing or disabling A returns
  // false, because only `after` is walked.
  for (const feed::RepositoryConfig& entry : after) {
    if (!entry.enabled) continue;
    const bool known = std::any_of(before.begin(), before.end(), [&](const feed::RepositoryConfig& earlier) {
      // An earlier entry that was disabled doesn't count as known, which is what makes switching
      // one on trigger a check.
      return earlier.enabled && same(earlier, entry);
    });
    if (!known) return true;
  }
  return false;
}

}  // namespace

HostFacts host_facts(model::HostPlatform platform, bool own_installation_known, bool installer_present) {
  HostFacts facts;
  switch (platform.os) {
    case model::HostOs::Windows:
      facts.label = "Show in Explorer";
      break;
    case model::HostOs::MacOs:
      facts.label = "Show in Finder";
      break;
    // Every remaining system gets the generic label, the unsupported one included.
    default:
      facts.label = "Show in Files";
      break;
  }
  facts.installs_supported = installer_present;
  facts.self_update_supported = own_installation_known;
  return facts;
}

Backend::Backend(Parts parts)
    : dirs_(std::move(parts.dirs)),
      http_(std::move(parts.http)),
      own_installation_(std::move(parts.own_installation)),
      state_(std::move(parts.state)),
      release_source_(http_ ? std::move(parts.release_source) : nullptr),
      platform_(parts.platform),
      install_jobs_(std::move(parts.install_jobs)),
      services_(std::move(parts.services)),
      installer_present_(parts.installer_present),
      feed_cells_(std::make_shared<FeedCells>()) {
  // Reset whatever the caller passed; jobs get copies of dirs_, and only an install job may set it
  // on its own.
  dirs_.keep_installers = false;
}

// The release-feed refresh keeps its feed bookkeeping in one record; the backend's state keeps
// the same two values apart, so the job works on this cell of the backend's own.
struct Backend::FeedCells {
  // Guards `bookkeeping`: the refresh job writes through a reference to both, and the worker
  // copies the record out under this lock.
  std::mutex mutex;
  FeedBookkeeping bookkeeping;
};

void Backend::submit(BackendRequest request) {
  std::visit(
      [this](auto&& r) {
        using R = std::decay_t<decltype(r)>;
        // Requests are matched at compile time, so each instantiation of this lambda keeps just
        // one branch.
        if constexpr (std::is_same_v<R, request::SetRepositories>) {
          if (services_.repositories) {
            // The first list is the one the window starts with, which its own schedule checks.
            const bool check_now =
                listed_repositories_ && adds_enabled_repository(*listed_repositories_, r.repositories);
            // Copied first, because the next line moves the list into the service.
            listed_repositories_ = r.repositories;
            services_.repositories->set_list(std::move(r.repositories));
            // Shown after the service has the new list, and before a possible refresh, so the
            // window needn't wait for the network.
            show_cached_catalog();
            // A repository the user adds or enables is checked at once rather than at the next
            // scheduled check, so that its apps do not wait in "Checking…" until then.
            if (check_now && model::active_profile()->catalog_override) refresh(true);
          } else {
            not_available("setting repositories");
          }
        } else if constexpr (std::is_same_v<R, request::AddRepository>) {
          if (!services_.repositories) {
            not_available("adding repositories");
            // This request has its own answer event, so the failure is reported through it rather
            // than as a notice.
            state_->events.push(event::RepositoryAdded{make_error("Adding repositories isn't available")});
            return;
          }
          // The captures are named members, not `this`, so the worker doesn't depend on the
          // Backend staying alive. The lambda is mutable so that it can move the address and key
          // onward.
          start_job(
              [repositories = services_.repositories, http = http_, data = dirs_.data, state = state_,
               url = std::move(r.url), key = std::move(r.public_key)]() mutable {
                repositories->add(http, data, std::move(url), std::move(key), state);
              },
              "add-repository", "");
        } else if constexpr (std::is_same_v<R, request::DownloadCache>) {
          start_job([job = DownloadCacheJob{state_, downloads_dir(dirs_), r.action, {}}] { download_cache_job(job); },
                    "download-cache", "");
        } else if constexpr (std::is_same_v<R, request::Refresh>) {
          refresh(r.force);
        } else if constexpr (std::is_same_v<R, request::ScanInstalled>) {
          start_startup_scan();
        } else if constexpr (std::is_same_v<R, request::Install>) {
          request_job(r.app_id, false, std::move(r.profile));
        } else if constexpr (std::is_same_v<R, request::Uninstall>) {
          request_job(r.app_id, true, std::move(r.profile));
        } else if constexpr (std::is_same_v<R, request::Launch>) {
          launch(r.app_id);
        } else if constexpr (std::is_same_v<R, request::Reveal>) {
          reveal(r.app_id);
        } else if constexpr (std::is_same_v<R, request::Pause>) {
          pause(r.app_id);
        } else if constexpr (std::is_same_v<R, request::Cancel>) {
          cancel(r.app_id);
        } else if constexpr (std::is_same_v<R, request::UpdateLauncher>) {
          update_launcher();
        } else if constexpr (std::is_same_v<R, request::FetchScreenshots>) {
          fetch_screenshots(r.app_id);
        } else {
          // A new request type without a branch above stops the build here instead of being
          // ignored at run time.
          static_assert(std::is_same_v<R, request::SetInstallPreferences>);
          set_install_preferences(std::move(r));
        }
      },
      std::move(request));
}

// Returns false after logging and queueing a notice. A caller that has set a flag or registered a
// job must then undo it, since no worker will. Jobs that belong to no single app pass an empty
// app_id.
bool Backend::start_job(std::function<void()> body, const std::string& what, const std::string& app_id) {
  Result<void> started = start_worker(std::move(body));
  if (started) return true;
  log_line(platform::LogLevel::Error, "couldn't start the " + what + " job (" + started.error() + ")");
  state_->events.push(event::Notice{true, "couldn't start the job (" + started.error() + ")", app_id});
  return false;
}

// A true result also claims the refresh: refresh_running is set by then, and the caller must
// either start the job or clear the flag.
bool Backend::may_refresh(bool force) {
  const auto now = static_cast<std::int64_t>(native::unix_now());
  // Empty until a refresh has been recorded, in which case the interval doesn't apply. With a last
  // refresh at 1000, an unforced one is refused at 1239 and allowed at 1240.
  const std::optional<std::int64_t> last = state_->last_refresh.copy();
  // A signed difference: a clock set back before the last refresh also counts as too early.
  if (last && !force && now - *last < kRefreshInterval) return false;
  // exchange returns the old value, so of several callers at once only one gets true. `force`
  // skips the waiting time but not a refresh already running.
  return !state_->refresh_running.exchange(true);
}

void Backend::refresh(bool force) {
  const model::ProfileSnapshot profile = model::active_profile();
  // Profiles with a catalog override are refreshed from their repositories; the others use the
  // release feed.
  if (!profile->catalog_override) {
    refresh_release_feed(force);
    return;
  }
  // http_ is tested first on purpose: may_refresh sets the running flag, which would stay set if
  // the call returned afterwards for lack of a client.
  if (!http_ || !may_refresh(force)) return;
  CatalogRefreshJob job{state_, dirs_.data, *http_, profile};
  if (!start_job([job = std::move(job), services = services_] { kes_backend_job(job, services); }, "refresh", "")) {
    // No worker will run, so the claim is given back; otherwise each later refresh would be turned
    // away.
    state_->refresh_running = false;
  }
}

// Runs on the calling thread and leaves refresh_running alone, so it may be called while a refresh
// is under way.
void Backend::show_cached_catalog() {
  const model::ProfileSnapshot profile = model::active_profile();
  if (!profile->catalog_override || !http_) return;
  catalog_from_cache_job(CatalogRefreshJob{state_, dirs_.data, *http_, profile}, services_);
}

void Backend::refresh_release_feed(bool force) {
  if (!release_source_ || !http_) {
    // Each built-in app gets an answer of its own, so no row is left waiting for a check that
    // can't happen.
    for (const model::ProfileApp& row : model::builtin_profile().apps) {
      state_->events.push(event::AppCheck{CheckNotAvailable{"secure connections aren't available"}, row.id, true});
    }
    return;
  }
  if (!may_refresh(force)) return;
  BackendState& s = *state_;
  FeedCells& cells = *feed_cells_;
  // Copied once, so the whole refresh works with the settings in force when it was requested.
  const InstallPreferences preferences = preferences_snapshot(s);

  // The entries have no names, so their order must match the members of FeedRefreshShared. Each
  // inner pair joins a mutex with the value it guards, and both refer into the backend's state or
  // its feed cell instead of copying.
  auto shared = std::make_shared<FeedRefreshShared>(FeedRefreshShared{
      s.events,
      {s.releases.mutex(), s.releases.unguarded()},
      {s.launcher_release.mutex(), s.launcher_release.unguarded()},
      {s.fetched_at.mutex(), s.fetched_at.unguarded()},
      {s.resolved_apps.mutex(), s.resolved_apps.unguarded()},
      s.all_resolved,
      {cells.mutex, cells.bookkeeping},
      {s.feed_throttle.mutex(), s.feed_throttle.unguarded()},
      {s.last_refresh.mutex(), s.last_refresh.unguarded()},
      s.refresh_running,
  });
  FeedRefreshJob job;
  job.data_dir = dirs_.data;
  job.cache_dir = dirs_.cache;
  job.agent = *http_;
  // A plain pointer, which is why the worker's lambda below captures `shared` as well.
  job.shared = shared.get();
  job.source = release_source_;
  job.host = platform_;
  job.prereleases = preferences.prereleases;
  job.force = force;
  job.profile = model::active_profile();
  // Without the service these hooks stay unset. With it, each hook holds its own reference, so the
  // service lives as long as the job.
  if (const std::shared_ptr<SelfUpdateService>& self_update = services_.self_update) {
    job.hooks.current_version = [self_update] { return self_update->current_version(); };
    job.hooks.self_update_recently_attempted = [self_update](const std::filesystem::path& data,
                                                             const model::Release& release) {
      return self_update->recently_attempted(data, release);
    };
  }
  if (services_.installed) {
    // Everything the hook needs is captured by value except the profile and app, which the job
    // passes in. The preferred kinds are those at the time of the request, so a later change isn't
    // seen by this refresh.
    job.hooks.report_download_state = [installed = services_.installed, state = state_, dirs = dirs_,
                                       platform = platform_, kinds = preferences.preferred_kinds](
                                          const model::BrandProfile& profile, const model::ProfileApp& app) {
      installed->report_download_state(profile, app, *state, dirs, platform, kinds);
    };
  }
  // The job reaches the state through references: the worker keeps the state and this
  // backend's feed cell alive while it runs.
  if (!start_job(
          [job = std::move(job), shared, state = state_, cells = feed_cells_] {
            refresh_release_feed_job(job);
            // The lock is released when the lambda returns, before the state's own locks are
            // taken, so the two are not held together.
            const FeedBookkeeping book = [&] {
              std::lock_guard lock(cells->mutex);
              return cells->bookkeeping;
            }();
            // The state's copies are brought up to date only here, once the job has returned.
            state->feed_failures.set(book.feed_failures);
            state->feed_fetched_at.set(book.last_fresh_feed);
          },
          "refresh", "")) {
    // Undoes the claim made by may_refresh.
    state_->refresh_running = false;
  }
}

void Backend::start_startup_scan() {
  // A request made during a running scan is dropped, not queued.
  if (state_->scan_running.exchange(true)) return;
  StartupScanJob job{state_, dirs_, preferences_snapshot(*state_), platform_, model::active_profile()};
  if (!start_job([job = std::move(job), services = services_] { startup_scan_job(job, services); }, "scan", "")) {
    // Gives the flag back, as no scan will run; left set, it would block later scans.
    state_->scan_running = false;
  }
}

void Backend::launch(const std::string& app_id) {
  const model::ProfileSnapshot profile = model::active_profile();
  const model::ProfileApp* app = model::find_profile_app(*profile, app_id);
  // An id that the active profile doesn't list is ignored without a notice.
  if (app == nullptr) return;
  // A copy, so the app is started without holding the lock on the installed map.
  const std::optional<model::InstalledApp> installed = find_installed(*state_, app_id);
  Result<void> launched;
  if (!installed) {
    launched = make_error(app->name + " isn't installed");
  } else if (services_.shell) {
    launched = launch_app(*profile, *app, *installed, *services_.shell);
  } else {
    not_available("starting apps");
    launched = make_error("Couldn't open " + app->name + ": starting apps isn't available");
  }
  // The failures gathered above meet here and become one notice for this app.
  if (!launched) state_->events.push(event::Notice{true, launched.error(), app_id});
}

void Backend::reveal(const std::string& app_id) {
  const std::optional<model::InstalledApp> installed = find_installed(*state_, app_id);
  // Unlike launch, an app without an installation record gives no notice here.
  if (!installed) return;
  std::error_code ec;
  const std::filesystem::file_type type = std::filesystem::status(platform::utf8_path(installed->location), ec).type();
  Result<void> shown;
  // status follows links, so a dangling link is refused as well; none means that the query failed.
  // Folders pass, since a location may be one.
  if (type == std::filesystem::file_type::not_found || type == std::filesystem::file_type::none) {
    shown = make_error("it isn't a file on this computer");
  } else if (services_.shell) {
    shown = services_.shell->open_path(installed->location);
  } else {
    not_available("showing files");
    shown = make_error("the file manager isn't available");
  }
  if (!shown) state_->events.push(event::Notice{true, "Couldn't show it: " + shown.error(), app_id});
}

// Only marks the job's control and returns at once, without waiting for the worker to act on it.
// Without a registered job nothing happens.
void Backend::pause(const std::string& app_id) {
  state_->jobs.with([&](auto& jobs) {
    const auto found = jobs.find(app_id);
    if (found == jobs.end()) return;
    // Only over "run": a cancel asked for earlier stays.
    std::uint8_t expected = kJobRun;
    // Compared and set in one step, so a cancel arriving between a read and a write can't be
    // overwritten by the pause.
    found->second->compare_exchange_strong(expected, kJobPause);
  });
}

// Has two meanings, depending on whether the app has a registered job: stop that job, or throw
// away what an earlier one left behind.
void Backend::cancel(const std::string& app_id) {
  // The shared pointer is copied out, so the control stays valid even if the entry is erased
  // before the store below.
  const std::shared_ptr<JobControl> control = state_->jobs.with([&](auto& jobs) -> std::shared_ptr<JobControl> {
    const auto found = jobs.find(app_id);
    return found == jobs.end() ? nullptr : found->second;
  });
  if (control) {
    // A plain store, unlike in pause: cancel replaces both "run" and "pause".
    control->store(kJobCancel);
    return;
  }
  // No job: the user discards the app's kept download.
  const model::ProfileSnapshot profile = model::active_profile();
  if (const model::ProfileApp* app = model::find_profile_app(*profile, app_id)) {
    const InstallPreferences preferences = preferences_snapshot(*state_);
    if (services_.installed) {
      // Empty when there is nothing to discard; otherwise its two parts name the download that
      // discard_download is given.
      if (ExpectedDownload kept = services_.installed->expected_download(*profile, *app, *state_, dirs_, platform_,
                                                                         preferences.preferred_kinds)) {
        (void)discard_download(kept->first, kept->second);  // failures are ignored
      }
    } else {
      not_available("finding kept downloads");
    }
  }
  // Both events go out even when nothing was discarded, so the window drops its resume and ready
  // marks in either case.
  state_->events.push(event::PartialDownload{std::nullopt, app_id});
  state_->events.push(event::DownloadReady{app_id, false});
}

void Backend::update_launcher() {
  const model::ProfileSnapshot profile = model::active_profile();
  // Refers into the snapshot held by `profile`, which must therefore outlive every use of
  // `launcher` below.
  const model::ProfileApp& launcher = profile->launcher;
  // A profile without a launcher row has nothing to update.
  if (launcher.id.empty()) return;
  // Tested before any job is registered, so this path has nothing to undo.
  if (!own_installation_ || platform_.os == model::HostOs::Unsupported) {
    state_->events.push(event::Notice{
        true, "this copy of " + launcher_name(*profile) + " can't update itself; download the new version instead",
        launcher.id});
    return;
  }
  std::optional<model::Release> release = state_->launcher_release.copy();
  // No release of the launcher is known yet, so the request ends silently.
  if (!release) return;
  auto control = std::make_shared<JobControl>(kJobRun);
  // emplace reports false when the id is taken, so the test and the registration are one step
  // under the lock. A second request for the launcher's update ends on the next line.
  const bool registered = state_->jobs.with([&](auto& jobs) { return jobs.emplace(launcher.id, control).second; });
  if (!registered) return;
  // Removes the entry only while it still holds this call's control, so a job registered later
  // under the same id is left alone.
  const auto unregister = [&] {
    state_->jobs.with([&](auto& jobs) {
      const auto found = jobs.find(launcher.id);
      if (found != jobs.end() && found->second == control) jobs.erase(found);
    });
  };
  if (!services_.self_update) {
    // Comes before the notice, so the entry is already gone when the window reads the event.
    unregister();
    not_available("the launcher's own update");
    state_->events.push(event::Notice{
        true, "this copy of " + launcher_name(*profile) + " can't update itself; download the new version instead",
        launcher.id});
    return;
  }
  LauncherUpdateJob job{own_installation_, platform_, std::move(*release), state_, control, dirs_, http_, profile};
  if (!start_job(
          [self_update = services_.self_update, job = std::move(job)]() mutable { self_update->run(std::move(job)); },
          "self-update", launcher.id)) {
    // start_job has already reported the failure; what remains is the entry, which would otherwise
    // block the next attempt.
    unregister();
  }
}

void Backend::fetch_screenshots(const std::string& app_id) {
  const model::ProfileSnapshot profile = model::active_profile();
  const model::ProfileDetails* details = model::find_product_details(*profile, app_id);
  if (details == nullptr) return;
  // insert reports true only for an id not yet in the set, so reopening an app's page doesn't
  // fetch its pictures again.
  const bool first =
      state_->screenshots_requested.with([&](auto& requested) { return requested.insert(app_id).second; });
  if (!first) return;
  ScreenshotJob job{dirs_.cache, http_, &state_->events, *details, profile};
  // The captured state keeps the queue alive while the job runs.
  start_job([job = std::move(job), state = state_] { screenshot_job(job); }, "screenshot", app_id);
}

void Backend::set_install_preferences(request::SetInstallPreferences preferences) {
  // The old value is read and the new settings stored under one lock, so two changes at once can't
  // both compare against the same old value.
  const bool old_prereleases = state_->preferences.with([&](InstallPreferences& kept) {
    const bool old = kept.prereleases;
    kept = InstallPreferences{std::move(preferences.preferred_kinds), preferences.keep_installers,
                              preferences.prereleases};
    return old;
  });
  // Taken after the change, and as a copy, so the reports below run without holding the
  // preferences lock.
  const InstallPreferences snapshot = preferences_snapshot(*state_);
  if (services_.installed) {
    const model::ProfileSnapshot profile = model::active_profile();
    // The preferred kinds decide which download belongs to an app, so each one's state is reported
    // again after a change.
    for (const model::ProfileApp& app : profile->apps) {
      services_.installed->report_download_state(*profile, app, *state_, dirs_, platform_, snapshot.preferred_kinds);
    }
  } else {
    not_available("the download state");
  }
  // Only switching pre-releases on or off calls for a new check. It is forced, because the usual
  // 240 seconds may not have passed.
  if (snapshot.prereleases != old_prereleases) refresh(true);
}

std::vector<BackendEvent> Backend::take_events() { return state_->events.take(); }

HostFacts Backend::reveal_label() const {
  return host_facts(platform_, own_installation_ != nullptr, installer_present_);
}

// The numbers are the enumerators' own values, system first and processor second.
std::pair<std::uint8_t, std::uint8_t> Backend::target_platform() const {
  return {static_cast<std::uint8_t>(platform_.os), static_cast<std::uint8_t>(platform_.arch)};
}

std::uint64_t Backend::unix_now() const { return native::unix_now(); }

// Shared by install and uninstall. The app's entry is added to the jobs map before the worker
// starts, so pause and cancel can find the job from the outset.
void Backend::request_job(std::string_view app_id, bool uninstall, model::ProfileSnapshot profile) {
  // The job reads the profile the request was made in, or the one in force as it is created.
  if (!profile) profile = model::active_profile();
  const model::ProfileApp* app = model::find_profile_app(*profile, app_id);
  if (app == nullptr) return;
  platform::log(platform::LogLevel::Info, kLogTarget,
                app->name + ": starting " + (uninstall ? "uninstall" : "install/update") + " job");

  auto control = std::make_shared<JobControl>(kJobRun);
  const std::string id(app_id);
  enum class Outcome { Busy, Restarting, Registered };
  // The search, the restart check and the insertion share one lock. Split up, two quick requests
  // could both register, or a job could slip in just as a restart is being prepared.
  const Outcome outcome = state_->jobs.with([&](auto& jobs) {
    if (jobs.contains(id)) return Outcome::Busy;
    // Read under `jobs`: the restart preparation sets it under the same lock.
    if (state_->restarting.load()) return Outcome::Restarting;
    jobs.emplace(id, control);
    return Outcome::Registered;
  });
  // A second request for the same app is dropped silently, whether it asks for the same action or
  // the other one.
  if (outcome == Outcome::Busy) return;
  if (outcome == Outcome::Restarting) {
    state_->events.push(event::Notice{
        true, launcher_name(*profile) + " is restarting to finish its update. Try again once it's back.", id});
    return;
  }

  // Preferences are copied as of now, so changes made while the job runs don't affect it. The
  // profile goes along, so the job keeps reading the one that the app was looked up in.
  InstallJob job{state_, dirs_, http_, platform_, preferences_snapshot(*state_), *app, uninstall, control, profile};
  Result<void> started =
      install_jobs_
          ? start_worker([jobs = install_jobs_, job = std::move(job)]() mutable { jobs->run(std::move(job)); })
          : Result<void>(make_error("no install job"));
  if (started) return;
  // The job never runs, so nothing else would ever remove its entry.
  state_->jobs.with([&](auto& jobs) {
    const auto found = jobs.find(id);
    // The control is compared as well as the id, because the lock was released in between and the
    // entry might by now belong to another request.
    if (found != jobs.end() && found->second == control) jobs.erase(found);
  });
  platform::log(platform::LogLevel::Error, kLogTarget,
                app->name + ": couldn't start the job (" + started.error() + ")");
  state_->events.push(event::Notice{true, "couldn't start the job (" + started.error() + ")", id});
}

}  // namespace tolvane::native
