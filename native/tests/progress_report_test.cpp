#include "native/jobs/progress_report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "model/brand_profile.h"

namespace tolvane::native {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A clock that moves only when told to; sleeping moves it.
struct FakeClock {
  Clock::time_point now = Clock::time_point(1000h);
  int sleeps = 0;
  std::function<void()> on_sleep;

  ReportClock clock() {
    ReportClock c;
    c.now = [this] { return now; };
    c.sleep = [this](std::chrono::milliseconds d) {
      now += d;
      ++sleeps;
      if (on_sleep) on_sleep();
    };
    return c;
  }
};

std::shared_ptr<BackendState> new_state() {
  return std::make_shared<BackendState>(std::make_shared<const EventQueue::Repaint>([] {}), model::Manifest{},
                                        FeedThrottle{});
}

std::vector<event::Progress> progress_events(BackendState& state) {
  std::vector<event::Progress> out;
  for (BackendEvent& e : state.events.take()) out.push_back(std::get<event::Progress>(e));
  return out;
}

DownloadProgress downloading(std::uint64_t done, std::uint64_t total) {
  return {ProgressStage::Downloading, done, total};
}

TEST(Throttle, DropsOnlyInBetweenDownloadReportsWithin50Ms) {
  const Clock::time_point t0 = Clock::time_point(1000h);
  struct Step {
    std::chrono::milliseconds at;
    DownloadProgress report;
    bool passes;
  };
  // One throttle, made at t0, fed these reports in order.
  const Step steps[] = {
      {0ms, downloading(10, 100), true},  // the first passes: the throttle starts a second back
      {10ms, downloading(20, 100), false},
      {49ms, downloading(30, 100), false},
      {50ms, downloading(40, 100), true},
      {60ms, {ProgressStage::Reconnecting, 40, 100}, true},
      {61ms, downloading(0, 100), true},
      {62ms, downloading(100, 100), true},
      {63ms, {ProgressStage::Verifying, 0, 0}, true},
      {64ms, downloading(50, 100), false},
      {5ms, downloading(60, 100), false},  // the clock reads earlier than the last push
      {200ms, downloading(70, 0), true},
      {210ms, downloading(80, 0), false},  // without a total every later report is throttled
  };
  ProgressThrottle throttle(t0);
  for (const Step& step : steps) {
    SCOPED_TRACE(step.at.count());
    EXPECT_EQ(throttle.admit(step.report, t0 + step.at), step.passes);
  }
}

TEST(Reporters, ThrottledForInstallsUnthrottledForUninstalls) {
  auto state = new_state();
  FakeClock clock;
  const ProgressCallback install = report_progress(state, "photo", clock.clock());
  install(downloading(1, 10));
  clock.now += 10ms;
  install(downloading(2, 10));
  install(downloading(10, 10));
  const std::vector<event::Progress> installed = progress_events(*state);
  ASSERT_EQ(installed.size(), 2u);
  EXPECT_EQ(installed[0].app_id, "photo");
  EXPECT_EQ(installed[0].progress, downloading(1, 10));
  EXPECT_EQ(installed[1].progress, downloading(10, 10));

  const ProgressCallback uninstall = push_progress(state, "vector");
  for (std::uint64_t i = 1; i <= 5; ++i) uninstall(downloading(i, 10));
  const std::vector<event::Progress> removed = progress_events(*state);
  ASSERT_EQ(removed.size(), 5u);
  EXPECT_EQ(removed[4].app_id, "vector");

  const ProgressCallback launcher = report_launcher_progress(state, *model::active_profile(), clock.clock());
  launcher(downloading(3, 10));
  launcher(downloading(4, 10));
  const std::vector<event::Progress> own = progress_events(*state);
  ASSERT_EQ(own.size(), 1u);
  EXPECT_EQ(own[0].app_id, model::active_profile()->launcher.id);
}

TEST(Reporters, ForwardedRawProgressKeepsItsCounts) {
  std::vector<DownloadProgress> seen;
  const RawProgress raw = forward_progress([&](const DownloadProgress& p) { seen.push_back(p); });
  raw(false, 5, 9);
  raw(true, 5, 9);
  EXPECT_EQ(seen, (std::vector<DownloadProgress>{downloading(5, 9), {ProgressStage::Reconnecting, 5, 9}}));
}

class RestartWait : public ::testing::Test {
 protected:
  std::shared_ptr<BackendState> state = new_state();
  std::shared_ptr<JobControl> control = std::make_shared<JobControl>(kJobRun);
  FakeClock clock;

  void register_job(const std::string& id) {
    state->jobs.with([&](auto& jobs) { jobs.emplace(id, std::make_shared<JobControl>(kJobRun)); });
  }
};

TEST_F(RestartWait, WithOnlyTheLauncherJobItSucceedsAtOnce) {
  register_job(model::active_profile()->launcher.id);
  EXPECT_TRUE(prepare_launcher_restart(state, control, clock.clock()));
  EXPECT_TRUE(state->restarting);
  EXPECT_EQ(clock.sleeps, 0);
  EXPECT_TRUE(state->events.take().empty());
}

TEST_F(RestartWait, GivesUpAfter600SecondsNamingTheAppsInOrder) {
  const model::ProfileApp& first = model::active_profile()->apps.at(0);
  const model::ProfileApp& second = model::active_profile()->apps.at(1);
  register_job(first.id);
  register_job(second.id);
  register_job("unknown-one");
  register_job("unknown-two");
  Result<void> result = prepare_launcher_restart(state, control, clock.clock());
  ASSERT_FALSE(result);
  std::vector<std::string> names{first.name, second.name, "another app"};
  std::sort(names.begin(), names.end());
  EXPECT_EQ(result.error(), "Tolvane didn't restart to update: " + names[0] + ", " + names[1] + ", " + names[2] +
                                " were still installing. Answer or close any password prompt, let them finish or "
                                "cancel them, then press Update and restart again.");
  EXPECT_EQ(clock.sleeps, 6000);
  EXPECT_FALSE(state->restarting);
  const std::vector<event::Progress> events = progress_events(*state);
  ASSERT_EQ(events.size(), 1u);  // only on the first pass
  EXPECT_EQ(events[0].progress, (DownloadProgress{ProgressStage::WaitingForOtherApp, 0, 0}));
  EXPECT_EQ(events[0].app_id, model::active_profile()->launcher.id);
}

TEST_F(RestartWait, OneAppIsWasAndIt) {
  EXPECT_EQ(restart_blocked_text({"Photo"}),
            "Tolvane didn't restart to update: Photo was still installing. Answer or close any password prompt, let it "
            "finish or cancel it, then press Update and restart again.");
}

TEST_F(RestartWait, SucceedsOnceTheOtherJobEnds) {
  register_job("photo");
  clock.on_sleep = [&] {
    if (clock.sleeps == 3) state->jobs.with([](auto& jobs) { jobs.erase("photo"); });
  };
  EXPECT_TRUE(prepare_launcher_restart(state, control, clock.clock()));
  EXPECT_EQ(clock.sleeps, 3);
  EXPECT_TRUE(state->restarting);
}

TEST_F(RestartWait, CancelAndPauseEndTheWait) {
  register_job("photo");
  clock.on_sleep = [&] { control->store(kJobCancel); };
  Result<void> cancelled = prepare_launcher_restart(state, control, clock.clock());
  ASSERT_FALSE(cancelled);
  EXPECT_EQ(cancelled.error(), "cancelled");
  EXPECT_EQ(clock.sleeps, 1);
  EXPECT_FALSE(state->restarting);

  control->store(kJobPause);
  Result<void> paused = prepare_launcher_restart(state, control, clock.clock());
  ASSERT_FALSE(paused);
  EXPECT_EQ(paused.error(), "paused");
}

}  // namespace
}  // namespace tolvane::native
