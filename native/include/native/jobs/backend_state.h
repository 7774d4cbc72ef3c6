#pragma once
// The state the Backend shares with every worker thread. Each part has a mutex of its own, held
// only to copy, look up, insert or remove; no two of them are ever held at once, and no event is
// pushed while one is held. (The one nesting allowed: the profile lock taken inside `jobs`.)

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/installed_app.h"
#include "model/release.h"
#include "native/download/download.h"
#include "native/runtime/backend_events.h"
#include "native/source/feed_throttle.h"

namespace tolvane::native {

// A value behind its own mutex; reach it only through `with` (or `copy`), so that the lock is
// never forgotten and never held past the call.
template <typename T>
class Guarded {
 public:
  Guarded() = default;
  explicit Guarded(T value) : value_(std::move(value)) {}

  template <typename F>
  decltype(auto) with(F&& action) {
    std::lock_guard lock(mutex_);
    return std::forward<F>(action)(value_);
  }
  T copy() {
    std::lock_guard lock(mutex_);
    return value_;
  }
  void set(T value) {
    std::lock_guard lock(mutex_);
    value_ = std::move(value);
  }
  // The mutex and the value behind it, for code that takes the lock itself.
  std::mutex& mutex() { return mutex_; }
  T& unguarded() { return value_; }

 private:
  std::mutex mutex_;
  T value_{};
};

// The last install preferences the window sent.
struct InstallPreferences {
  std::vector<model::PackageKind> preferred_kinds;
  bool keep_installers = false;
  bool prereleases = false;

  friend bool operator==(const InstallPreferences&, const InstallPreferences&) = default;
};

struct BackendState {
  BackendState(std::shared_ptr<const EventQueue::Repaint> repaint, model::Manifest loaded_manifest,
               FeedThrottle loaded_throttle)
      : events(std::move(repaint)), manifest(std::move(loaded_manifest)), feed_throttle(std::move(loaded_throttle)) {}

  BackendState(const BackendState&) = delete;
  BackendState& operator=(const BackendState&) = delete;

  EventQueue events;
  // Latest known release of each app id.
  Guarded<std::map<std::string, model::Release>> releases;
  // Last detected installation of each app id.
  Guarded<std::map<std::string, model::InstalledApp>> installed;
  // One control per running job, from acceptance until the job removes it; the launcher's own
  // update runs under the launcher's id.
  Guarded<std::map<std::string, std::shared_ptr<JobControl>>> jobs;
  // The records of installed.json; saved while this lock is held.
  Guarded<model::Manifest> manifest;
  Guarded<InstallPreferences> preferences;
  // Unix seconds when the last refresh job completed.
  Guarded<std::optional<std::int64_t>> last_refresh;
  // The newest release of the launcher itself that a refresh found.
  Guarded<std::optional<model::Release>> launcher_release;

  // Kept by the release-feed refresh:
  Guarded<std::map<std::string, std::int64_t>> fetched_at;  // Unix seconds of each app's last GitHub fetch
  Guarded<std::set<std::string>> resolved_apps;             // apps with an outcome other than NotAvailable this run
  Guarded<std::uint32_t> feed_failures;                     // consecutive failed feed fetches, saturating
  Guarded<std::optional<std::int64_t>> feed_fetched_at;     // Unix seconds of the last good feed fetch
  Guarded<FeedThrottle> feed_throttle;

  // Apps whose pictures were requested in this run; never shrinks.
  Guarded<std::set<std::string>> screenshots_requested;

  // Set (under `jobs`) while the launcher restarts for its own update; refuses new installs.
  std::atomic<bool> restarting{false};
  // Claimed by exchanging false for true; cleared by the job that claimed it.
  std::atomic<bool> refresh_running{false};
  std::atomic<bool> scan_running{false};
  // Every app of the built-in table has been resolved; never cleared during a run.
  std::atomic<bool> all_resolved{false};
};

// A copy of the preferences, taken under their mutex.
InstallPreferences preferences_snapshot(BackendState& state);

// A copy of the app's detected installation; the id is compared byte for byte.
std::optional<model::InstalledApp> find_installed(BackendState& state, std::string_view app_id);

// A copy of the app's record in installed.json; the id is compared byte for byte.
std::optional<model::Record> find_manifest_record(BackendState& state, std::string_view app_id);

}  // namespace tolvane::native
