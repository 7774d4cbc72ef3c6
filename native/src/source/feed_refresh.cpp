/*
 * Refreshes what is known about the releases of a profile's apps and of the launcher, and reports
 * it as backend events. A refresh first tries to fetch one feed that can answer for many rows,
 * paced by shared throttle state and backed by a copy on disk, and decides whether to trust it.
 * Worker threads then drain a shared list of rows, taking each answer from the trusted feed or
 * else from the release source. What must outlast a refresh sits in FeedRefreshShared, where each
 * locked value has its own mutex.
 */
#include "native/source/feed_refresh.h"

#include <fstream>
#include <iterator>
#include <limits>
#include <thread>
#include <vector>

#include "base/utf8.h"
#include "model/cached_release.h"
#include "model/release_feed.h"
#include "model/version.h"
#include "native/http/http.h"
#include "native/log_targets.h"
#include "native/store/store.h"
#include "platform/environment.h"
#include "platform/log.h"
#include "platform/thread.h"

namespace tolvane::native {
namespace {

constexpr std::string_view kLogTarget = log_targets::kBackend;
constexpr std::string_view kLauncherId = "tolvane";
constexpr int kWorkers = 4;
// In seconds: a run sleeps through a throttle wait of 10, but gives up on one of 11 rather than
// stall the refresh.
constexpr std::int64_t kLongestSleep = 10;
constexpr std::int64_t kFirstPhaseInterval = 300;
constexpr std::int64_t kSettledInterval = 3'600;
constexpr std::uint32_t kTrustedFailures = 3;

void log_line(platform::LogLevel level, const std::string& message) { platform::log(level, kLogTarget, message); }

// HeldOff means the run sent no request at all, so the failure count stays as it was; Failed means
// at least one request went out.
enum class FeedOutcome : std::uint8_t { Fresh, Failed, HeldOff };

struct FeedAttempts {
  FeedOutcome outcome = FeedOutcome::HeldOff;
  std::optional<model::ReleaseFeed> fresh;
};

class FeedFetch {
 public:
  explicit FeedFetch(const FeedRefreshJob& job) : job_(job), shared_(*job.shared) {}

  FeedAttempts run(int attempts, const std::string& url) {
    const std::string brand = job_.profile->brand_name;
    for (int n = 1; n <= attempts; ++n) {
      const bool earlier = n > 1;
      std::int64_t wait = 0;
      {
        std::lock_guard lock(shared_.throttle_state.mutex);
        wait = throttle_wait(shared_.throttle_state.value, job_.hooks.clock());
      }
      if (wait > kLongestSleep) {
        if (!earlier)
          log_line(platform::LogLevel::Info, "holding off the " + brand + " API for " + std::to_string(wait) + " s");
        return {earlier ? FeedOutcome::Failed : FeedOutcome::HeldOff, std::nullopt};
      }
      if (wait > 0) sleep(std::chrono::seconds(wait));
      {
        // The lock was free during the sleep, so another run may have used the slot meanwhile.
        // Checking again and noting the request under one lock keeps two runs from both passing
        // the check for the same slot.
        std::lock_guard lock(shared_.throttle_state.mutex);
        const std::int64_t now = job_.hooks.clock();
        if (throttle_wait(shared_.throttle_state.value, now) != 0) {
          return {earlier ? FeedOutcome::Failed : FeedOutcome::HeldOff, std::nullopt};
        }
        note_feed_request(shared_.throttle_state.value, now);
      }

      FeedResult result = get_json(job_.agent, url);
      if (auto* body = std::get_if<std::string>(&result)) {
        if (std::optional<model::ReleaseFeed> feed = model::parse_release_info_response(*body)) {
          // A failed save costs only the copy for later refreshes; the parsed feed is still
          // returned as fresh.
          if (Result<void> written = write_atomic(cached_feed_file(job_.cache_dir), *body); !written) {
            log_line(platform::LogLevel::Warn, "couldn't save the release feed: " + written.error());
          }
          record({FeedAnswer::Kind::Ok, std::nullopt});
          return {FeedOutcome::Fresh, std::move(feed)};
        }
        log_line(platform::LogLevel::Warn,
                 "the release feed answered with something unreadable (try " + std::to_string(n) + ")");
        record({FeedAnswer::Kind::Failed, std::nullopt});
        continue;
      }
      const FeedFailure& failure = std::get<FeedFailure>(result);
      // Being throttled ends the run even with tries left, while other failures go round again and
      // meet whatever wait record() has left in the throttle state.
      if (failure.too_many_requests) {
        log_line(platform::LogLevel::Warn, "the " + brand + " API asked us to slow down (HTTP 429); holding off");
        record({FeedAnswer::Kind::Throttled, failure.retry_after});
        return {FeedOutcome::Failed, std::nullopt};
      }
      log_line(platform::LogLevel::Info, "release feed unavailable (try " + std::to_string(n) + "): " + failure.error);
      record({FeedAnswer::Kind::Failed, failure.retry_after});
    }
    return {attempts > 0 ? FeedOutcome::Failed : FeedOutcome::HeldOff, std::nullopt};
  }

 private:
  void record(const FeedAnswer& answer) {
    // Drawn before locking, so the random hook doesn't run under the throttle mutex.
    const double r = job_.hooks.random();
    std::lock_guard lock(shared_.throttle_state.mutex);
    record_feed_answer(shared_.throttle_state.value, answer, job_.hooks.clock(), r);
  }

  void sleep(std::chrono::seconds duration) {
    if (job_.hooks.sleep) {
      job_.hooks.sleep(duration);
    } else {
      std::this_thread::sleep_for(duration);
    }
  }

  const FeedRefreshJob& job_;
  FeedRefreshShared& shared_;
};

// What the workers share.
struct WorkList {
  std::mutex rows_mutex;
  std::vector<model::ProfileApp> rows;
  std::mutex statuses_mutex;
  std::vector<SourceStatus> statuses;
};

// Filled in before the workers start and only read by them, which is why it needs no lock. The
// feed pointer is borrowed and may be null.
struct WorkerSettings {
  const model::ReleaseFeed* feed = nullptr;
  std::int64_t now = 0;
  bool trust_feed = false;
  std::int64_t github_interval = kFirstPhaseInterval;
};

CheckOutcome outcome_of(Result<ReleaseAnswer> answer) {
  if (!answer) return CheckNotAvailable{answer.error()};
  if (!*answer) return CheckComingSoon{};
  return CheckFound{std::move(**answer)};
}

void resolve_row(const FeedRefreshJob& job, const WorkerSettings& settings, WorkList& work,
                 const model::ProfileApp& row) {
  FeedRefreshShared& shared = *job.shared;
  std::optional<CheckOutcome> outcome;
  bool from_source = false;
  if (settings.trust_feed && settings.feed) {
    // Even a trusted feed may have no answer for this row; the row then falls through to the
    // release source below.
    if (std::optional<model::CachedAnswer> cached =
            model::release_from_cached_info(*settings.feed, row.id, row.repo, settings.now)) {
      outcome =
          cached->release ? CheckOutcome(CheckFound{std::move(*cached->release)}) : CheckOutcome(CheckComingSoon{});
      std::lock_guard lock(work.statuses_mutex);
      work.statuses.push_back(SourceStatus::Feed);
    }
  }
  if (!outcome) {
    from_source = true;
    const std::string repo = settings.feed ? model::resolve_repo_renames(*settings.feed, row.repo) : row.repo;
    bool due = false;
    {
      // The check time is stored before the fetch, under the same lock as the test, so a
      // concurrent lookup of the same id finds it taken, and a fetch that fails still uses up the
      // interval. With an interval of 300 and a last check at 1000, a refresh at 1200 is not due
      // and one at 1300 is, unless forced.
      std::lock_guard lock(shared.github_check_times.mutex);
      auto& times = shared.github_check_times.value;
      const auto found = times.find(row.id);
      due = job.force || found == times.end() || settings.now - found->second >= settings.github_interval;
      if (due) times.insert_or_assign(row.id, settings.now);
    }
    if (due) {
      ReleaseLookup lookup = job.source->fetch_releases(repo, job.prereleases);
      {
        std::lock_guard lock(work.statuses_mutex);
        work.statuses.push_back(lookup.status);
      }
      outcome = outcome_of(std::move(lookup.answer));
    } else {
      std::optional<ReleaseAnswer> cached = job.source->cached_releases(repo, job.prereleases);
      // Not due and nothing cached: the row stays silent, with no event and no mark as answered.
      if (!cached) return;
      outcome = outcome_of(std::move(*cached));
    }
  }

  // The launcher's row ends in this block: it never sends an AppCheck or enters the releases map.
  // It is announced only when the found version is newer than the running one and that release
  // wasn't tried recently.
  if (row.id == kLauncherId) {
    const auto* found = std::get_if<CheckFound>(&*outcome);
    if (!found || !found->release.version || !job.hooks.current_version) return;
    const std::optional<model::SemVer> running = job.hooks.current_version();
    if (!running || !model::compare_versions(*found->release.version, *running)) return;
    if (job.hooks.self_update_recently_attempted &&
        job.hooks.self_update_recently_attempted(job.data_dir, found->release)) {
      return;
    }
    {
      std::lock_guard lock(shared.launcher_release.mutex);
      shared.launcher_release.value = found->release;
    }
    push_backend_event(shared.events, event::LauncherUpdate{found->release});
    return;
  }
  if (const auto* found = std::get_if<CheckFound>(&*outcome)) {
    std::lock_guard lock(shared.releases.mutex);
    shared.releases.value.insert_or_assign(row.id, found->release);
  }
  // "Coming soon" counts as an answer too; only a failed lookup leaves the app unanswered, and an
  // earlier answer is never withdrawn here.
  if (!std::holds_alternative<CheckNotAvailable>(*outcome)) {
    std::lock_guard lock(shared.answered_apps.mutex);
    shared.answered_apps.value.insert(row.id);
  }
  push_backend_event(shared.events, event::AppCheck{std::move(*outcome), row.id, from_source});
}

void feed_worker(const FeedRefreshJob& job, const WorkerSettings& settings, WorkList& work) {
  for (;;) {
    std::optional<model::ProfileApp> row;
    {
      std::lock_guard lock(work.rows_mutex);
      if (work.rows.empty()) return;
      row = std::move(work.rows.back());
      work.rows.pop_back();
    }
    resolve_row(job, settings, work, *row);
  }
}

// Relies on the numeric order of SourceStatus, where a higher value is worse; an empty list gives
// 0.
std::uint8_t worst_status(const std::vector<SourceStatus>& statuses) {
  std::uint8_t worst = 0;
  for (SourceStatus status : statuses) worst = std::max(worst, static_cast<std::uint8_t>(status));
  return worst;
}

}  // namespace

// The feed keeps its rename notices after the announcements; the window takes them apart.
event::FeedRefreshed feed_notices(const model::ReleaseFeed& feed) {
  event::FeedRefreshed notices;
  for (const model::Notice& notice : feed.announcements) {
    (notice.id.starts_with("rename:") ? notices.renames : notices.notices).push_back(notice);
  }
  notices.notices.insert(notices.notices.end(), feed.alerts.begin(), feed.alerts.end());
  return notices;
}

bool is_loopback_mirror_url(std::string_view url) {
  constexpr std::string_view kScheme = "http://";
  if (!url.starts_with(kScheme)) return false;
  std::string_view rest = url.substr(kScheme.size());
  rest = rest.substr(0, rest.find_first_of("/?#"));
  for (std::string_view host :
       {std::string_view("[::1]"), std::string_view("127.0.0.1"), std::string_view("localhost")}) {
    if (!rest.starts_with(host) || rest.size() <= host.size() || rest[host.size()] != ':') continue;
    std::string_view port = rest.substr(host.size() + 1);
    if (port.starts_with('+')) port.remove_prefix(1);
    if (port.empty()) return false;
    std::uint64_t value = 0;
    for (char c : port) {
      if (c < '0' || c > '9') return false;
      value = value * 10 + static_cast<std::uint64_t>(c - '0');
      // Tested after each digit, so a long run of digits is refused before the value can overflow.
      if (value > 65'535) return false;
    }
    return true;
  }
  return false;
}

std::string release_feed_url(const platform::EnvironmentLookup& environment) {
  if (std::optional<std::string> value = environment("BRINDLE_LAUNCHER_FEED_URL")) {
    // An override that fails these tests is passed over without a log line, and the built-in URL
    // is used.
    if (is_valid_utf8(*value) && (value->starts_with("https://") || is_loopback_mirror_url(*value))) return *value;
  }
  return std::string(kReleaseInfoFeedUrl);
}

void refresh_release_feed_job(const FeedRefreshJob& job) {
  FeedRefreshShared& shared = *job.shared;
  push_backend_event(shared.events, event::RefreshStarted{});

  std::optional<model::ReleaseFeed> feed;
  WorkerSettings settings;
  // With prereleases on, the feed is skipped: it stays null and untrusted, and rows go to the
  // release source at the first-phase interval.
  if (!job.prereleases) {
    std::optional<model::ReleaseFeed> saved = load_cached_feed(job.cache_dir);
    const bool all_answered = shared.all_apps_answered.load();
    // With neither a saved feed nor a full set of answers, one failed try is enough to move on to
    // the release source.
    const int attempts = all_answered || saved ? 3 : 1;
    FeedAttempts fetched = FeedFetch(job).run(attempts, release_feed_url(job.hooks.environment));

    const std::int64_t now = job.hooks.clock();
    FeedBookkeeping book;
    {
      std::lock_guard lock(shared.feed.mutex);
      FeedBookkeeping& kept = shared.feed.value;
      // HeldOff changes nothing here. The count stops at its maximum, since wrapping round to 0
      // would make a failing feed look trusted again.
      if (fetched.outcome == FeedOutcome::Fresh) {
        kept.feed_failures = 0;
        kept.last_fresh_feed = now;
      } else if (fetched.outcome == FeedOutcome::Failed &&
                 kept.feed_failures != std::numeric_limits<std::uint32_t>::max()) {
        ++kept.feed_failures;
      }
      book = kept;
    }
    const bool good = fetched.outcome == FeedOutcome::Fresh ||
                      (fetched.outcome == FeedOutcome::HeldOff && book.feed_failures == 0 && saved.has_value());
    if (!all_answered) {
      settings.trust_feed = good;
      settings.github_interval = kFirstPhaseInterval;
    } else {
      settings.github_interval = kSettledInterval;
      // Once all apps have answered, trust fades slowly: two failures in a row still pass, and a
      // third passes only while the last fresh feed is under 3600 seconds old.
      settings.trust_feed = good || book.feed_failures < kTrustedFailures ||
                            (book.last_fresh_feed && now - *book.last_fresh_feed < kSettledInterval);
    }
    feed = fetched.outcome == FeedOutcome::Fresh ? std::move(fetched.fresh) : std::move(saved);
    if (feed) push_backend_event(shared.events, feed_notices(*feed));
  }

  const model::BrandProfile& profile = *job.profile;
  WorkList work;
  work.rows = profile.apps;
  // Workers take rows from the back, so the launcher, added last, is looked up first.
  work.rows.push_back(profile.launcher);
  settings.feed = feed ? &*feed : nullptr;
  settings.now = job.hooks.clock();
  {
    std::vector<std::thread> workers;
    for (int i = 0; i < kWorkers; ++i) {
      // An error that escapes one worker ends only that worker; the others take over its share.
      workers.emplace_back([&] { platform::run_guarded([&] { feed_worker(job, settings, work); }, kLogTarget); });
    }
    // The workers hold references to this function's locals, and the statuses are read below
    // without a lock, so all must have finished first.
    for (std::thread& worker : workers) worker.join();
  }
  job.source->save_release_cache();

  {
    std::lock_guard lock(shared.answered_apps.mutex);
    bool all = true;
    for (const model::ProfileApp& app : profile.apps) all = all && shared.answered_apps.value.contains(app.id);
    // Only set here, never cleared; the next refresh then uses the settled interval and looser
    // trust rule. The launcher's own row isn't required.
    if (all) shared.all_apps_answered = true;
  }
  if (job.hooks.report_download_state) {
    for (const model::ProfileApp& app : profile.apps) job.hooks.report_download_state(profile, app);
  }

  const std::uint8_t worst = worst_status(work.statuses);
  const std::int64_t finished = job.hooks.clock();
  {
    std::lock_guard lock(shared.last_refresh.mutex);
    shared.last_refresh.value = finished;
  }
  // Cleared before the final event goes out, so whoever reacts to RefreshFinished doesn't find
  // this refresh still marked as running.
  shared.refresh_running = false;
  std::optional<std::int64_t> limited;
  if (worst >= 2) limited = job.source->rate_limited_now();
  push_backend_event(shared.events, event::RefreshFinished{limited, finished, worst});
}

}  // namespace tolvane::native
