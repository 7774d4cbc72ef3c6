#pragma once
// The callbacks jobs are handed to report what they see: throttled download progress of installs
// and of the launcher's own update, unthrottled progress of uninstalls, raw download progress, and
// the wait for other jobs before the launcher restarts to update itself.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "base/result.h"
#include "model/brand_profile.h"
#include "native/download/download.h"
#include "native/jobs/backend_state.h"

namespace tolvane::native {

// The monotonic clock and the sleeps of the reporters; tests replace both.
struct ReportClock {
  std::function<std::chrono::steady_clock::time_point()> now = [] { return std::chrono::steady_clock::now(); };
  std::function<void(std::chrono::milliseconds)> sleep;  // empty: a real sleep
};

// The time of the last progress event one reporter pushed. It starts one second before the
// reporter is made, so that the first report always passes.
class ProgressThrottle {
 public:
  explicit ProgressThrottle(std::chrono::steady_clock::time_point made) : last_(made - std::chrono::seconds(1)) {}

  // Whether `report` may be pushed at `now`; a report that passes restarts the wait. Downloading
  // reports between the first chunk and the last are dropped within 50 ms of the last pushed
  // one (or when the clock reads earlier than it); every other report passes.
  bool admit(const DownloadProgress& report, std::chrono::steady_clock::time_point now);

 private:
  std::chrono::steady_clock::time_point last_;
};

// Progress of an install or update, throttled, pushed for `app_id`.
ProgressCallback report_progress(std::shared_ptr<BackendState> state, std::string app_id, ReportClock clock = {});

// Progress of an uninstall: every report pushed for `app_id`.
ProgressCallback push_progress(std::shared_ptr<BackendState> state, std::string app_id);

// Progress of the launcher's own update, throttled, pushed for the launcher's id in `profile`, the
// update job's.
ProgressCallback report_launcher_progress(std::shared_ptr<BackendState> state, const model::BrandProfile& profile,
                                          ReportClock clock = {});

// A download's raw progress turned into Reconnecting or Downloading for `reporter`.
using RawProgress = std::function<void(bool reconnecting, std::uint64_t done, std::uint64_t total)>;
RawProgress forward_progress(ProgressCallback reporter);

// Waits until no job but the launcher's own runs, then sets `restarting` (under `jobs`) and
// succeeds. Fails with "cancelled" or "paused" when the launcher job's control asks for it, and
// after 600 seconds with the text that names the apps still installing.
Result<void> prepare_launcher_restart(const std::shared_ptr<BackendState>& state,
                                      const std::shared_ptr<JobControl>& launcher_control,
                                      const ReportClock& clock = {});

// The failure text of a restart that waited too long for `names` (sorted, without repeats).
std::string restart_blocked_text(const std::vector<std::string>& names);

}  // namespace tolvane::native
