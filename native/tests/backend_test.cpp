/*
 * Tests the Backend together with the state it shares with its jobs. A request passes through the
 * profile lookup, the restart check and the table of running jobs before a runner gets the job,
 * and results come back as events that the window takes. Runners here execute a body chosen by the
 * test, so a job can be held, counted or made to push events. The clock conversion and the facts
 * shown about the host are checked on their own.
 */
#include "native/backend/backend.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "model/brand_profile.h"
#include "model/profile_lookup.h"
#include "native/runtime/clock.h"
#include "native/runtime/worker.h"
#include "testsupport/log_capture.h"

namespace tolvane::native {
namespace {

// Has to equal the target the backend logs under. With a wrong name the test that expects silence
// would still pass, but the one that expects two messages would fail.
constexpr std::string_view kBackendTarget = "brindle_launcher_native::backend";

// Gives each caller a fresh state with an empty manifest and a repaint callback that does nothing.
std::shared_ptr<BackendState> new_state() {
  return std::make_shared<BackendState>(std::make_shared<const EventQueue::Repaint>([] {}), model::Manifest{},
                                        FeedThrottle{});
}

// Counts the jobs that have ended, so that tests can wait for them.
class Finished {
 public:
  void add() {
    std::lock_guard lock(mutex_);
    ++count_;
    // The count changes under the mutex that waiters hold while testing it, so a wake-up can't
    // fall between their test and their sleep.
    changed_.notify_all();
  }
  // Returns at once if enough jobs have already ended, and gives false after 30 seconds so that a
  // stuck job fails the test instead of hanging it.
  bool wait_for(int count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(30), [&] { return count_ >= count; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int count_ = 0;
};

// Job bodies call this before they report to Finished, so a test that has waited finds the table
// without their entries.
void remove_job(BackendState& state, const std::string& id) {
  state.jobs.with([&](auto& jobs) { jobs.erase(id); });
}

// Runs each job through the test's own body; an empty body hands in no runner at all.
class JobsThrough final : public InstallJobRunner {
 public:
  explicit JobsThrough(std::function<void(InstallJob)> body) : body_(std::move(body)) {}
  void run(InstallJob job) override { body_(std::move(job)); }

 private:
  std::function<void(InstallJob)> body_;
};

Backend::Parts parts_with(std::shared_ptr<BackendState> state, std::function<void(InstallJob)> body) {
  Backend::Parts parts;
  // keep_installers is true on purpose: tests below check that the backend turns it off in its own
  // copy.
  parts.dirs = UserDirs{"data", "cache", true};
  parts.state = std::move(state);
  parts.platform = model::HostPlatform{model::HostOs::Windows, model::HostArch::Arm64};
  if (body) parts.install_jobs = std::make_shared<JobsThrough>(std::move(body));
  return parts;
}

// Ten million units make one second, and fractions are dropped: epoch + 9999999 is still 0 and
// epoch + 10000000 is 1. Inputs before the epoch, negative ones included, must give 0, because the
// unsigned result would otherwise wrap to a huge number.
TEST(UnixTime, CountsWholeSecondsFrom1970AndNeverGoesBelowZero) {
  constexpr std::int64_t epoch = 116444736000000000;
  struct Case {
    std::int64_t units;
    std::uint64_t seconds;
  };
  const Case cases[] = {
      {0, 0},
      {epoch - 1, 0},
      {epoch, 0},
      {epoch + 9999999, 0},
      {epoch + 10000000, 1},
      {epoch + 17000000000000000, 1700000000},
      {-5, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(unix_seconds_from_1601(c.units), c.seconds) << c.units;
  const std::uint64_t now = unix_now();
  EXPECT_GT(now, 1700000000u);  // after November 2023
  // Catches a missing epoch subtraction: that would add 11644473600 seconds and land far above
  // this bound.
  EXPECT_LT(now, 7000000000u);
}

TEST(HostFactsTest, LabelFollowsTheSystem) {
  struct Case {
    model::HostOs os;
    const char* label;
  };
  const Case cases[] = {{model::HostOs::Windows, "Show in Explorer"},
                        {model::HostOs::MacOs, "Show in Finder"},
                        {model::HostOs::Linux, "Show in Files"},
                        {model::HostOs::FreeBsd, "Show in Files"},
                        {model::HostOs::Unsupported, "Show in Files"}};
  for (const Case& c : cases) {
    // After the label come installs_supported and self_update_supported. The first is true because
    // the third parameter defaults to true, the second is false because of the argument passed
    // here.
    EXPECT_EQ(host_facts(model::HostPlatform{c.os, model::HostArch::X64}, false), (HostFacts{c.label, true, false}));
  }
  EXPECT_TRUE(host_facts(model::HostPlatform{}, true).self_update_supported);
  EXPECT_FALSE(host_facts(model::HostPlatform{}, false, false).installs_supported) << "no Windows Installer here";
}

TEST(BackendTest, WithoutTlsThereIsNoReleaseSourceAndTheRestWorks) {
  auto state = new_state();
  Backend::Parts parts = parts_with(state, {});
  // A stand-in source that is never used: the Backend must drop it because there is no agent.
  parts.release_source =
      std::shared_ptr<ReleaseSource>(reinterpret_cast<ReleaseSource*>(&parts), [](ReleaseSource*) {});
  const Backend backend(std::move(parts));
  EXPECT_FALSE(backend.http().has_value());
  EXPECT_EQ(backend.release_source(), nullptr);
  EXPECT_FALSE(backend.dirs().keep_installers);  // the backend's copy never keeps installers
  // The platform from parts_with in numeric form: 0 for Windows and 2 for Arm64.
  EXPECT_EQ(backend.target_platform(), (std::pair<std::uint8_t, std::uint8_t>{0, 2}));
  EXPECT_EQ(backend.reveal_label(), (HostFacts{"Show in Explorer", true, false}));
  EXPECT_GT(backend.unix_now(), 1700000000u);
}

TEST(BackendTest, StateAccessorsCopyUnderTheirLocks) {
  auto state = new_state();
  state->installed.with([](auto& installed) { installed["photo"] = model::InstalledApp{}; });
  // Ids match exactly, so a different case or a trailing space finds nothing.
  EXPECT_TRUE(find_installed(*state, "photo").has_value());
  EXPECT_FALSE(find_installed(*state, "Photo").has_value());
  EXPECT_FALSE(find_installed(*state, "photo ").has_value());

  EXPECT_EQ(preferences_snapshot(*state), InstallPreferences{});
  const InstallPreferences changed{{model::PackageKind::Msi, model::PackageKind::PortableZip}, true, true};
  // Taken before the change and compared after it, to show that a snapshot is a copy and doesn't
  // follow later settings.
  const InstallPreferences before = preferences_snapshot(*state);
  state->preferences.set(changed);
  EXPECT_EQ(before, InstallPreferences{});
  EXPECT_EQ(preferences_snapshot(*state), changed);
}

TEST(RequestJob, UnknownAppsStartNothingAndLogNothing) {
  testsupport::LogCapture log;
  auto state = new_state();
  bool ran = false;
  Backend backend(parts_with(state, [&](InstallJob) { ran = true; }));
  // An id that isn't in the profile is dropped before anything is logged, entered in the table or
  // handed to the runner.
  backend.request_job("no-such-app", false);
  EXPECT_TRUE(log.messages(kBackendTarget).empty());
  EXPECT_TRUE(state->jobs.copy().empty());
  EXPECT_FALSE(ran);
}

// The first job is held inside its body, so its entry is certain to be in the table when the
// second request arrives. One mutex guards both the release flag and the list of jobs seen.
TEST(RequestJob, ASecondRequestForOneAppIsIgnoredButLogged) {
  testsupport::LogCapture log;
  auto state = new_state();
  const model::ProfileApp& app = model::active_profile()->apps.at(0);
  std::mutex mutex;
  std::condition_variable released;
  bool release = false;
  Finished finished;
  std::vector<InstallJob> seen;
  Backend backend(parts_with(state, [&](InstallJob job) {
    std::unique_lock lock(mutex);
    seen.push_back(job);
    // The flag is set only after both requests have returned, so the runner must work on another
    // thread; run inside request_job, this would wait for ever.
    released.wait(lock, [&] { return release; });
    remove_job(*job.state, job.app.id);
    finished.add();
  }));
  // Set before the request, because the job carries its own copy of the preferences, which is
  // checked below.
  state->preferences.set(InstallPreferences{{model::PackageKind::Msi}, true, false});
  backend.request_job(app.id, false);
  // An uninstall for the same app is turned away too: the table is keyed by app id and the kind of
  // job makes no difference.
  backend.request_job(app.id, true);
  {
    std::lock_guard lock(mutex);
    release = true;
  }
  released.notify_all();
  ASSERT_TRUE(finished.wait_for(1));
  // Both lines are expected although only one job ran, so logging comes before the check for a
  // running job.
  EXPECT_EQ(log.messages(kBackendTarget), (std::vector<std::string>{app.name + ": starting install/update job",
                                                                    app.name + ": starting uninstall job"}));
  // The list was filled on the job's thread, so it is read under the same mutex.
  std::lock_guard lock(mutex);
  ASSERT_EQ(seen.size(), 1u);
  const InstallJob& job = seen[0];
  EXPECT_EQ(job.app, app);
  EXPECT_FALSE(job.uninstall);
  EXPECT_EQ(job.platform, (model::HostPlatform{model::HostOs::Windows, model::HostArch::Arm64}));
  EXPECT_EQ(job.preferences, (InstallPreferences{{model::PackageKind::Msi}, true, false}));
  EXPECT_FALSE(job.dirs.keep_installers);
  EXPECT_EQ(job.state, state);
  ASSERT_NE(job.control, nullptr);
  EXPECT_EQ(job.control->load(), kJobRun);
  // The ignored request leaves no notice for the user either.
  EXPECT_TRUE(backend.take_events().empty());
}

TEST(RequestJob, WhileTheLauncherRestartsANoticeAndNoJob) {
  testsupport::LogCapture log;
  auto state = new_state();
  // Set before the request. The app is valid, so this flag alone accounts for the refusal.
  state->restarting = true;
  bool ran = false;
  Backend backend(parts_with(state, [&](InstallJob) { ran = true; }));
  const std::string id = model::active_profile()->apps.at(1).id;
  backend.request_job(id, false);
  EXPECT_FALSE(ran);
  EXPECT_TRUE(state->jobs.copy().empty());
  const std::vector<BackendEvent> events = backend.take_events();
  ASSERT_EQ(events.size(), 1u);
  const auto* notice = std::get_if<event::Notice>(&events[0]);
  // Stops the test before the pointer is used if the event is of another kind.
  ASSERT_NE(notice, nullptr);
  EXPECT_TRUE(notice->is_error);
  EXPECT_EQ(notice->app_id, id);
  EXPECT_EQ(notice->message,
            model::active_profile()->launcher.name + " is restarting to finish its update. Try again once it's back.");
}

TEST(RequestJob, WithoutAJobBodyTheEntryIsRemovedAndTheFailureReported) {
  testsupport::LogCapture log;
  auto state = new_state();
  Backend backend(parts_with(state, {}));
  const std::string id = model::active_profile()->apps.at(0).id;
  backend.request_job(id, false);
  // An entry left behind would make later requests for this app look like repeats, and they would
  // be ignored.
  EXPECT_TRUE(state->jobs.copy().empty());
  const std::vector<BackendEvent> events = backend.take_events();
  ASSERT_EQ(events.size(), 1u);
  ASSERT_TRUE(std::holds_alternative<event::Notice>(events[0]));
  EXPECT_TRUE(std::get<event::Notice>(events[0]).is_error);
}

TEST(RequestJob, ManyJobsAndPushersDeliverEveryEventOnceInOrder) {
  // Every app of the profile gets a job that pushes a numbered run of Progress events while
  // other threads push too and the window thread keeps taking.
  constexpr int kEventsPerSender = 400;
  testsupport::LogCapture log;
  auto state = new_state();
  Finished finished;
  // Each job pushes its numbers 0 to 399, then removes its entry, then reports. That order lets
  // the table be checked once the wait is over.
  Backend backend(parts_with(state, [&](InstallJob job) {
    for (int i = 0; i < kEventsPerSender; ++i) {
      job.state->events.push(event::Progress{
          DownloadProgress{ProgressStage::Downloading, static_cast<std::uint64_t>(i), kEventsPerSender}, job.app.id});
    }
    remove_job(*job.state, job.app.id);
    finished.add();
  }));
  std::vector<std::string> senders;
  for (const model::ProfileApp& app : model::active_profile()->apps) {
    backend.request_job(app.id, false);
    senders.push_back(app.id);
  }
  for (int t = 0; t < 4; ++t) {
    // These ids serve as sender names, so the order can be checked for each sender separately.
    const std::string id = "pusher-" + std::to_string(t);
    senders.push_back(id);
    // The worker holds the shared state by value but refers to finished, so the test has to wait
    // for it before leaving.
    ASSERT_TRUE(start_worker([state, id, &finished] {
      for (int i = 0; i < kEventsPerSender; ++i) {
        state->events.push(event::Progress{
            DownloadProgress{ProgressStage::Downloading, static_cast<std::uint64_t>(i), kEventsPerSender}, id});
      }
      finished.add();
    }));
  }
  const int sender_count = static_cast<int>(senders.size());
  std::map<std::string, std::vector<std::uint64_t>> received;
  std::size_t total = 0;
  // With three apps, for example, there are 3 + 4 = 7 senders and 7 * 400 = 2800 events.
  const std::size_t expected = static_cast<std::size_t>(sender_count) * kEventsPerSender;
  // Without a deadline a single lost event would keep the loop turning for ever; with it the
  // totals below report the loss.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (total < expected && std::chrono::steady_clock::now() < deadline) {
    for (BackendEvent& event : backend.take_events()) {
      const auto& progress = std::get<event::Progress>(event);
      received[progress.app_id].push_back(progress.progress.done);
      ++total;
    }
    std::this_thread::yield();
  }
  // Having all the events isn't enough, since a job removes its entry after its last push.
  ASSERT_TRUE(finished.wait_for(sender_count));
  // The loop stops at the expected total, so this last take is what brings up duplicates that
  // arrived later; they would lift the total above it.
  for (BackendEvent& event : backend.take_events()) {
    const auto& progress = std::get<event::Progress>(event);
    received[progress.app_id].push_back(progress.progress.done);
    ++total;
  }
  EXPECT_EQ(total, expected);
  std::vector<std::uint64_t> in_order(kEventsPerSender);
  for (int i = 0; i < kEventsPerSender; ++i) in_order[static_cast<std::size_t>(i)] = static_cast<std::uint64_t>(i);
  // A sender with no events gets an empty list from the map here and fails the comparison.
  for (const std::string& id : senders) EXPECT_EQ(received[id], in_order) << id;
  EXPECT_TRUE(state->jobs.copy().empty());
}

}  // namespace
}  // namespace tolvane::native
