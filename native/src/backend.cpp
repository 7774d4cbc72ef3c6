/*
 * Runs install and uninstall jobs on detached workers and answers small questions about the host,
 * the clock and the stored preferences. A request is registered in the shared jobs map under the
 * app's id, then handed to a worker together with its control. Results and failures reach the
 * caller as events in the shared state, which take_events drains. The jobs map is what keeps one
 * app from having two jobs at once.
 */
#include "native/backend.h"

#include <chrono>

#include "native/profile_lookup.h"
#include "platform/log.h"
#include "platform/thread.h"

namespace tolvane::native {

namespace {

constexpr std::string_view kLogTarget = "brindle_launcher_native::backend";
// 1970-01-01 counted in 100-nanosecond units from 1601-01-01.
constexpr std::int64_t kUnixEpochIn1601Units = 116444736000000000;
constexpr std::int64_t kUnitsPerSecond = 10000000;

}  // namespace

Result<void> start_worker(std::function<void()> body) {
  return platform::start_detached_thread(std::move(body), std::string(kLogTarget), platform::kWorkerStackSize);
}

std::uint64_t unix_seconds_from_1601(std::int64_t hundred_nanoseconds) {
  // Without this check an earlier time would give a negative difference, which the cast turns into
  // a huge unsigned number.
  if (hundred_nanoseconds < kUnixEpochIn1601Units) return 0;
  // The division drops the fraction: 116444736010000000 is 10000000 units past the epoch and gives
  // 1.
  return static_cast<std::uint64_t>((hundred_nanoseconds - kUnixEpochIn1601Units) / kUnitsPerSecond);
}

std::uint64_t unix_now() {
  using Units = std::chrono::duration<std::int64_t, std::ratio<1, kUnitsPerSecond>>;
  const auto since_1970 =
      std::chrono::duration_cast<Units>(std::chrono::system_clock::now().time_since_epoch()).count();
  // Floor division, so that a clock a fraction of a second before 1970 still reads 0.
  if (since_1970 < 0) return 0;
  // Shifted to the 1601 base only because the shared conversion expects it; 15000000 units after
  // 1970 come out as 1 second.
  return unix_seconds_from_1601(since_1970 + kUnixEpochIn1601Units);
}

HostFacts host_facts(HostPlatform platform, bool own_installation_known) {
  HostFacts facts;
  switch (platform.os) {
    case HostOs::Windows: facts.label = "Show in Explorer"; break;
    case HostOs::MacOs: facts.label = "Show in Finder"; break;
    default: facts.label = "Show in Files"; break;
  }
  facts.installs_supported = true;
  facts.self_update_supported = own_installation_known;
  return facts;
}

InstallPreferences preferences_snapshot(BackendState& state) { return state.preferences.copy(); }

// Returns a copy made under the lock, so the caller may use it after the map has changed.
std::optional<InstalledApp> find_installed(BackendState& state, std::string_view app_id) {
  return state.installed.with([&](const auto& installed) -> std::optional<InstalledApp> {
    const auto found = installed.find(std::string(app_id));
    if (found == installed.end()) return std::nullopt;
    return found->second;
  });
}

// Without an HTTP client the release source is dropped too, so release_source_ being set implies
// that http_ is.
Backend::Backend(Parts parts)
    : dirs_(std::move(parts.dirs)),
      http_(std::move(parts.http)),
      own_installation_(std::move(parts.own_installation)),
      state_(std::move(parts.state)),
      release_source_(http_ ? std::move(parts.release_source) : nullptr),
      platform_(parts.platform),
      install_job_(std::move(parts.install_job)) {
  // Cleared whatever the caller passed, as only an install job's own copy may carry it.
  dirs_.keep_installers = false;
}

std::vector<BackendEvent> Backend::take_events() { return state_->events.take(); }

HostFacts Backend::reveal_label() const { return host_facts(platform_, own_installation_ != nullptr); }

std::pair<std::uint8_t, std::uint8_t> Backend::target_platform() const {
  return {static_cast<std::uint8_t>(platform_.os), static_cast<std::uint8_t>(platform_.arch)};
}

std::uint64_t Backend::unix_now() const { return native::unix_now(); }

void Backend::request_job(std::string_view app_id, bool uninstall) {
  const ProfileApp* app = find_profile_app(app_id);
  if (app == nullptr) return;
  platform::log(platform::LogLevel::Info, kLogTarget,
                app->name + ": starting " + (uninstall ? "uninstall" : "install/update") + " job");

  // Shared between the jobs map and the job, so a value stored through the map's entry is visible
  // to the worker.
  auto control = std::make_shared<JobControl>(kJobRun);
  const std::string id(app_id);
  enum class Outcome { Busy, Restarting, Registered };
  // Looking for an entry and adding one happen under one lock; in two steps, two requests could
  // both find the id free.
  const Outcome outcome = state_->jobs.with([&](auto& jobs) {
    if (jobs.contains(id)) return Outcome::Busy;
    // Read under `jobs`: the restart preparation sets it under the same lock.
    if (state_->restarting.load()) return Outcome::Restarting;
    jobs.emplace(id, control);
    return Outcome::Registered;
  });
  // A repeated request is dropped without a notice, since the first job is still registered.
  if (outcome == Outcome::Busy) return;
  if (outcome == Outcome::Restarting) {
    state_->events.push(event::Notice{
        true, active_profile().launcher.name + " is restarting to finish its update. Try again once it's back.", id});
    return;
  }

  InstallJob job{state_, dirs_, http_, platform_, preferences_snapshot(*state_), *app, uninstall, control};
  // A missing install job is turned into an error here, so it shares the clean-up and notice below
  // with a thread that couldn't start.
  Result<void> started = install_job_ ? start_worker([body = install_job_, job = std::move(job)]() mutable {
    body(std::move(job));
  })
                                      : Result<void>(make_error("no install job"));
  if (started) return;
  // The job never runs, so nothing else would ever remove its entry.
  state_->jobs.with([&](auto& jobs) {
    // Comparing the control makes sure that only this request's entry goes, not one registered
    // later under the same id.
    const auto found = jobs.find(id);
    if (found != jobs.end() && found->second == control) jobs.erase(found);
  });
  platform::log(platform::LogLevel::Error, kLogTarget, app->name + ": couldn't start the job (" + started.error() + ")");
  state_->events.push(event::Notice{true, "couldn't start the job (" + started.error() + ")", id});
}

}  // namespace tolvane::native
