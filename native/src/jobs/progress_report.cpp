/*
 * Turns download progress into events on the backend's queue, and holds a launcher restart back
 * while other jobs are running. The throttled and the unthrottled reporter end in the same push,
 * tagged with an app id, and an adapter lets raw byte counts feed either one. The restart wait
 * polls the shared job map and, once nothing but the launcher is left in it, raises the
 * `restarting` flag while still inside that map's access.
 */
#include "native/jobs/progress_report.h"

#include <algorithm>
#include <thread>
#include <vector>

#include "model/brand_profile.h"
#include "model/profile_lookup.h"

namespace tolvane::native {

namespace {

constexpr auto kThrottle = std::chrono::milliseconds(50);
constexpr auto kRestartPoll = std::chrono::milliseconds(100);
constexpr auto kRestartPatience = std::chrono::seconds(600);

void push_for(BackendState& state, const std::string& app_id, const DownloadProgress& report) {
  state.events.push(event::Progress{report, app_id});
}

void sleep_with(const ReportClock& clock, std::chrono::milliseconds duration) {
  if (clock.sleep) {
    clock.sleep(duration);
  } else {
    std::this_thread::sleep_for(duration);
  }
}

}  // namespace

// Only mid-download reports are held back: a start (done 0), an end (done equal to total) and
// every other stage pass at once and restart the interval. After a pass at 0 ms, a mid-download
// report at 30 ms is dropped and one at 50 ms passes.
bool ProgressThrottle::admit(const DownloadProgress& report, std::chrono::steady_clock::time_point now) {
  const bool in_between = report.stage == ProgressStage::Downloading && report.done != 0 && report.done != report.total;
  // A dropped report leaves `last_` alone, so a dense stream still gets through once per interval.
  // A time before `last_` counts as too early.
  if (in_between && (now < last_ || now - last_ < kThrottle)) return false;
  last_ = now;
  return true;
}

ProgressCallback report_progress(std::shared_ptr<BackendState> state, std::string app_id, ReportClock clock) {
  // Made before `clock` is moved into the closure. Copies of the callback share this one throttle,
  // and so one interval.
  auto throttle = std::make_shared<ProgressThrottle>(clock.now());
  return [state = std::move(state), app_id = std::move(app_id), clock = std::move(clock),
          throttle](const DownloadProgress& report) {
    if (throttle->admit(report, clock.now())) push_for(*state, app_id, report);
  };
}

ProgressCallback push_progress(std::shared_ptr<BackendState> state, std::string app_id) {
  return [state = std::move(state), app_id = std::move(app_id)](const DownloadProgress& report) {
    push_for(*state, app_id, report);
  };
}

ProgressCallback report_launcher_progress(std::shared_ptr<BackendState> state, const model::BrandProfile& profile,
                                          ReportClock clock) {
  return report_progress(std::move(state), profile.launcher.id, std::move(clock));
}

RawProgress forward_progress(ProgressCallback reporter) {
  return [reporter = std::move(reporter)](bool reconnecting, std::uint64_t done, std::uint64_t total) {
    reporter(DownloadProgress{reconnecting ? ProgressStage::Reconnecting : ProgressStage::Downloading, done, total});
  };
}

// Two names give "A, B were … let them finish"; one gives "A was … let it finish". The caller
// passes at least one name.
std::string restart_blocked_text(const std::vector<std::string>& names) {
  std::string joined;
  for (const std::string& name : names) {
    if (!joined.empty()) joined += ", ";
    joined += name;
  }
  const bool one = names.size() == 1;
  const std::string pronoun = one ? "it" : "them";
  return "Tolvane didn't restart to update: " + joined + (one ? " was" : " were") +
         " still installing. Answer or close any password prompt, let " + pronoun + " finish or cancel " + pronoun +
         ", then press Update and restart again.";
}

// Success means `restarting` is set; every error returns without setting it. Cancel and pause are
// looked at before the jobs on each pass, so either ends the wait within about one poll.
Result<void> prepare_launcher_restart(const std::shared_ptr<BackendState>& state,
                                      const std::shared_ptr<JobControl>& launcher_control, const ReportClock& clock) {
  const auto start = clock.now();
  bool first_pass = true;
  for (;;) {
    const std::uint8_t control = launcher_control->load();
    if (control == kJobCancel) return make_error(std::string(kDownloadCancelled));
    if (control == kJobPause) return make_error(std::string(kDownloadPaused));

    // Read afresh on each pass: the jobs waited for may belong to a catalog installed meanwhile.
    const model::ProfileSnapshot profile = model::active_profile();
    std::vector<std::string> names;
    const bool ready = state->jobs.with([&](const auto& jobs) {
      const std::string& launcher_id = profile->launcher.id;
      for (const auto& [id, job] : jobs) {
        // The launcher's own job may be in the map; counting it would make the restart wait for
        // itself.
        if (id == launcher_id) continue;
        const model::ProfileApp* app = model::find_profile_app(*profile, id);
        names.push_back(app != nullptr ? app->name : "another app");
      }
      if (!names.empty()) return false;
      // Set under `jobs`, so that no job is accepted between this check and the flag.
      state->restarting.store(true);
      return true;
    });
    if (ready) return {};

    // Tested after the jobs were looked at, so a job that ends just in time still lets the restart
    // through.
    if (clock.now() - start >= kRestartPatience) {
      std::sort(names.begin(), names.end());
      // `std::unique` drops only neighbours, hence the sort. Two jobs missing from the profile
      // become a single "another app", and the text turns singular.
      names.erase(std::unique(names.begin(), names.end()), names.end());
      return make_error(restart_blocked_text(names));
    }
    if (first_pass) {
      state->events.push(
          event::Progress{DownloadProgress{ProgressStage::WaitingForOtherApp, 0, 0}, profile->launcher.id});
      first_pass = false;
    }
    sleep_with(clock, kRestartPoll);
  }
}

}  // namespace tolvane::native
