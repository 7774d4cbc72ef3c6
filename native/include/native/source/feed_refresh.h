#pragma once
// The refresh of a profile outside catalog mode: the release-information feed under its
// back-off, then every app row resolved by four workers from the feed where it can be trusted,
// else through the GitHub release source.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "model/asset_choice.h"
#include "model/brand_profile.h"
#include "model/release_feed.h"
#include "model/semver.h"
#include "native/http/http_agent.h"
#include "native/http/proxy.h"
#include "native/runtime/backend_events.h"
#include "native/source/feed_throttle.h"
#include "native/source/release_source.h"
#include "platform/environment.h"

namespace tolvane::native {

// The maker's release-information service; BRINDLE_LAUNCHER_FEED_URL may replace it.
inline constexpr std::string_view kReleaseInfoFeedUrl = "https://api.kesmark.com/v1/vellum_apps/release_info";

// A piece of the backend's shared state and the mutex that guards it alone.
template <typename T>
struct Locked {
  std::mutex& mutex;
  T& value;
};

// How the release feed fared in this run.
struct FeedBookkeeping {
  std::uint32_t feed_failures = 0;
  std::optional<std::int64_t> last_fresh_feed;  // Unix seconds of the last fresh answer
};

// The parts of the backend's shared state the refresh reads and writes.
struct FeedRefreshShared {
  EventQueue& events;
  Locked<std::map<std::string, model::Release>> releases;          // latest release per app id
  Locked<std::optional<model::Release>> launcher_release;          // newest launcher release found
  Locked<std::map<std::string, std::int64_t>> github_check_times;  // last lookup through the source
  Locked<std::set<std::string>> answered_apps;                     // answered other than with an error; only grows
  std::atomic<bool>& all_apps_answered;
  Locked<FeedBookkeeping> feed;
  Locked<FeedThrottle> throttle_state;
  Locked<std::optional<std::int64_t>> last_refresh;
  std::atomic<bool>& refresh_running;  // set by the backend before the start, cleared at the end
};

// The seams of the job: clock, sleep, jitter, environment, and the services of the backend and
// the installer that it calls.
struct FeedRefreshHooks {
  UnixClock clock = system_unix_now;
  std::function<void(std::chrono::seconds)> sleep;  // empty: sleeps the thread
  std::function<double()> random = random_fraction;
  platform::EnvironmentLookup environment = platform::environment_variable;
  // The running launcher's version.
  std::function<std::optional<model::SemVer>()> current_version;
  // True when the launcher's update to this release was tried less than a day ago.
  std::function<bool(const std::filesystem::path& data_dir, const model::Release&)> self_update_recently_attempted;
  // Pushes the partial-download and download-ready state of an app of the job's profile.
  std::function<void(const model::BrandProfile& profile, const model::ProfileApp& app)> report_download_state;
};

struct FeedRefreshJob {
  std::filesystem::path data_dir;
  std::filesystem::path cache_dir;  // feed.json lies here
  HttpAgent agent;
  FeedRefreshShared* shared = nullptr;
  std::shared_ptr<ReleaseSource> source;
  model::HostPlatform host;
  bool prereleases = false;  // the user wants pre-releases
  bool force = false;        // every app is looked up again now
  FeedRefreshHooks hooks;
  model::ProfileSnapshot profile;  // taken when the job was created
};

// The worker body of one refresh; everything it finds goes out as events and into the shared
// state. Pushes RefreshStarted first and RefreshFinished last.
void refresh_release_feed_job(const FeedRefreshJob& job);

// The FeedRefreshed event of a feed: its rename notices, then its announcements and alerts.
event::FeedRefreshed feed_notices(const model::ReleaseFeed& feed);

// True for "http://" on [::1], 127.0.0.1 or localhost followed by a port ("+" allowed before
// it, at most 65535), up to the first "/", "?" or "#".
bool is_loopback_mirror_url(std::string_view url);

// The feed address: BRINDLE_LAUNCHER_FEED_URL when it is valid UTF-8 and begins with "https://"
// or is a loopback mirror, else the built-in address.
std::string release_feed_url(const platform::EnvironmentLookup& environment);

}  // namespace tolvane::native
