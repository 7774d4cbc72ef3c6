// One install from the release to the installer run, through the backend as the window drives it:
// assets and their checksum list served over loopback HTTPS, the installer turn shared by three
// jobs, and a stand-in msiexec under a made-up SystemRoot that records how it was started.

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <thread>

#include "install_test_apps.h"
#include "local_agent.h"
#include "native/backend/backend.h"
#include "native/install/install_job.h"
#include "platform/known_folders.h"
#include "profile_state_fixture.h"
#include "test_files.h"
#include "testsupport/registry_fixture.h"
#include "testsupport/temp_dir.h"
#include "testsupport/test_server.h"

namespace tolvane::native {
namespace {

namespace fs = std::filesystem;
namespace ts = testsupport;
using namespace std::chrono_literals;

// `u8string` returns `char8_t` text, which doesn't convert to `std::string`, so the bytes are
// copied over one by one.
std::string utf8(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

std::string app_of(const BackendEvent& e) {
  return std::visit(
      [](const auto& v) -> std::string {
        // Decided at compile time for each event type. Events without an `app_id` all end up under
        // the empty key in `events`.
        if constexpr (requires { v.app_id; }) {
          return v.app_id;
        } else {
          return {};
        }
      },
      e);
}

class InstallEndToEnd : public ProfileStateTest {
 protected:
  void SetUp() override {
    ProfileStateTest::SetUp();
    ASSERT_TRUE(model::set_base_profile(profile_without_catalogs()));
    std::string sums;
    for (const char* id : {"photo", "vector", "layout"}) {
      const std::string name = std::string(id) + "-1.4.0-windows-x64.msi";
      // Each app gets its own bytes and so its own digest, which means a mixed-up download would
      // fail verification.
      const std::string bytes = std::string("installer of ") + id;
      server.on("GET", "/" + name, [bytes](const ts::Request& r) { return ts::file_answer(r, bytes); });
      sums += test_files::sha256_hex(bytes) + "  " + name + "\n";
      model::Release release;
      release.tag = "v1.4.0";
      release.version = model::parse_semver_strict("1.4.0");
      // The asset has no digest, so each job has to fetch the checksum list and find its line
      // there.
      release.assets = {model::Asset{name, bytes.size(), server.url("/" + name), std::nullopt},
                        model::Asset{"SHA256SUMS.txt", 0, server.url("/SHA256SUMS.txt"), std::nullopt}};
      state->releases.with([&](auto& map) { map[id] = release; });
    }
    // Registered after the loop because the handler copies `sums`, which is complete only now.
    server.on("GET", "/SHA256SUMS.txt", [sums](const ts::Request&) { return ts::text_answer(sums); });

    const Result<fs::path> self = platform::executable_path();
    ASSERT_TRUE(self) << self.error();
    // The test program's own extension tells whether helper programs end in `.exe` on this system.
    // The copy is named `msiexec.exe` either way, since that is the name looked up under System32.
    const bool windows = self->extension() == ".exe";
    fs::create_directories(system32());
    fs::copy_file(self->parent_path() / (windows ? "installer_stand_in.exe" : "installer_stand_in"),
                  system32() / "msiexec.exe");
    // Gives the owner the execute permission, without which the copy couldn't be started on
    // systems that check it.
    fs::permissions(system32() / "msiexec.exe", fs::perms::owner_all);

    // A record whose folder doesn't exist. The test later expects it to be gone from the manifest
    // on disk.
    model::Record stale;
    stale.version = "1.0.0";
    stale.path = dir / "removed by hand";
    state->manifest.with([&](model::Manifest& m) { m.apps["photo"] = stale; });

    auto system = std::make_shared<InstallSystem>();
    system->registry = std::make_shared<testsupport::RegistryFixture>();
    const std::string root = utf8(dir / "Windows");
    system->msi.environment = [root](std::string_view name) {
      return std::string(name) == "SystemRoot" ? std::optional<std::string>(root) : std::nullopt;
    };
    Backend::Parts parts;
    parts.dirs = dirs;
    parts.http = local_agent(server.ca_file());
    parts.state = state;
    parts.platform = model::HostPlatform{model::HostOs::Windows, model::HostArch::X64};
    // All jobs started by this runner share one `InstallSystem`, which lets them wait for each
    // other's installer.
    parts.install_jobs = install_job_runner(system);
    backend.emplace(std::move(parts));
  }

  fs::path system32() const { return dir / "Windows" / "System32"; }
  fs::path installer(const std::string& id) const { return dirs.cache / "downloads" / (id + "-1.4.0-windows-x64.msi"); }

  // Takes the backend's events into `events` until `done` holds, for at most 60 seconds.
  template <typename Done>
  bool collect_until(Done done) {
    // Uses the steady clock, so a change of the system time can't shorten or lengthen the wait.
    const auto give_up = std::chrono::steady_clock::now() + 60s;
    while (std::chrono::steady_clock::now() < give_up) {
      // Appends in order of arrival and keeps earlier events, so conditions can look at an app's
      // whole history.
      for (BackendEvent& e : backend->take_events()) events[app_of(e)].push_back(std::move(e));
      if (done()) return true;
      std::this_thread::sleep_for(5ms);
    }
    return false;
  }
  bool saw_stage(const std::string& id, ProgressStage stage) {
    for (const BackendEvent& e : events[id]) {
      if (const auto* p = std::get_if<event::Progress>(&e); p && p->progress.stage == stage) return true;
    }
    return false;
  }
  // Holds only while a Notice is the newest event, which is what lets the test read the result
  // from `back()`. An app without events hasn't ended.
  bool ended(const std::string& id) {
    return !events[id].empty() && std::holds_alternative<event::Notice>(events[id].back());
  }
  // What an app's job has told so far, for a failure's message: its last progress, how many
  // events, and why it last reconnected.
  std::string told(const std::string& id) {
    std::string out = id + ": " + std::to_string(events[id].size()) + " events";
    for (const BackendEvent& e : events[id]) {
      const auto* p = std::get_if<event::Progress>(&e);
      if (p == nullptr) continue;
      if (p->progress.stage == ProgressStage::Reconnecting) out += ", reconnecting (" + p->progress.reason + ")";
    }
    // Searches from the newest event backwards and stops at the first progress it meets.
    for (auto it = events[id].rbegin(); it != events[id].rend(); ++it) {
      if (const auto* p = std::get_if<event::Progress>(&*it)) {
        out += ", last stage " + std::to_string(static_cast<int>(p->progress.stage)) + " at " +
               std::to_string(p->progress.done) + " of " + std::to_string(p->progress.total) + " bytes";
        break;
      }
    }
    return out;
  }
  std::vector<ProgressStage> stages_after_download(const std::string& id) {
    std::vector<ProgressStage> out;
    for (const BackendEvent& e : events[id]) {
      const auto* p = std::get_if<event::Progress>(&e);
      // Leaves out downloading and reconnecting, whose number of reports can vary from run to run.
      // Repeats of the other stages are kept, so the result can be compared exactly.
      if (p && p->progress.stage != ProgressStage::Downloading && p->progress.stage != ProgressStage::Reconnecting) {
        out.push_back(p->progress.stage);
      }
    }
    return out;
  }

  ts::TestServer server{ts::Scheme::Https};
  ts::TempDir dir;
  UserDirs dirs = dirs_under(dir.path());
  std::shared_ptr<BackendState> state = std::make_shared<BackendState>(
      std::make_shared<const EventQueue::Repaint>([] {}), model::Manifest{}, FeedThrottle{});
  std::optional<Backend> backend;
  std::map<std::string, std::vector<BackendEvent>> events;
};

// Photo holds the installer turn while the other two queue behind it. One waiter is cancelled,
// then photo is let go and the other waiter must finish.
TEST_F(InstallEndToEnd, InstallsInTurnAndACancelledWaiterEndsCleanly) {
  test_files::write_file(system32(), "hold", "");
  backend->request_job("photo", false);
  ASSERT_TRUE(collect_until([&] { return fs::exists(system32() / "running"); })) << "msiexec never started";

  backend->request_job("vector", false);
  backend->request_job("layout", false);
  // Both must be seen waiting first, so that the cancellation hits a job in the queue and not one
  // still downloading.
  ASSERT_TRUE(collect_until([&] {
    return saw_stage("vector", ProgressStage::WaitingForOtherApp) &&
           saw_stage("layout", ProgressStage::WaitingForOtherApp);
  })) << told("vector")
      << "; " << told("layout");
  // Cancels through the job's shared control value. `at` throws if the job has already left the
  // map, so a job that ended too early fails the test here.
  state->jobs.with([](auto& jobs) { jobs.at("layout")->store(kJobCancel); });
  ASSERT_TRUE(collect_until([&] { return ended("layout"); }));
  // Photo still holds the turn, so cancelling one waiter must not let the other through.
  EXPECT_FALSE(ended("vector"));

  fs::remove(system32() / "hold");
  ASSERT_TRUE(collect_until([&] { return ended("photo") && ended("vector"); }));

  const auto notice = [&](const std::string& id) { return std::get<event::Notice>(events[id].back()); };
  EXPECT_EQ(notice("photo").message, "Photo installed: 1.4.0");
  EXPECT_FALSE(notice("photo").is_error);
  EXPECT_EQ(notice("vector").message, "Vector installed: 1.4.0");
  EXPECT_FALSE(notice("vector").is_error);
  EXPECT_EQ(notice("layout").message, "install cancelled");
  EXPECT_TRUE(notice("layout").is_error);

  // The first run ended before the second began, and the cancelled job never ran msiexec.
  const std::string expected_calls = "/i\t" + utf8(installer("photo")) + "\t/passive\t/norestart\n" + "/i\t" +
                                     utf8(installer("vector")) + "\t/passive\t/norestart\n";
  // Each run is one line of tab-separated arguments. Comparing the whole file checks the order and
  // also rules out extra runs.
  EXPECT_EQ(test_files::read_file(system32() / "calls.log"), expected_calls);

  using S = ProgressStage;
  EXPECT_EQ(stages_after_download("photo"), (std::vector<S>{S::Verifying, S::Installing}));
  // Installing is reported once before the wait and again when the turn comes. Photo found the
  // turn free and so has it once; layout was cancelled while waiting and lacks the second.
  EXPECT_EQ(stages_after_download("vector"),
            (std::vector<S>{S::Verifying, S::Installing, S::WaitingForOtherApp, S::Installing}));
  EXPECT_EQ(stages_after_download("layout"), (std::vector<S>{S::Verifying, S::Installing, S::WaitingForOtherApp}));

  for (const char* id : {"photo", "vector", "layout"}) {
    const auto& tail = events[id];
    const std::size_t n = tail.size();
    // The last four events have a fixed order: partial download, readiness, installed state,
    // Notice. The length check keeps the indexes below from wrapping around.
    ASSERT_GE(n, 4u) << id;
    EXPECT_TRUE(std::holds_alternative<event::PartialDownload>(tail[n - 4])) << id;
    EXPECT_TRUE(std::holds_alternative<event::DownloadReady>(tail[n - 3])) << id;
    EXPECT_TRUE(std::holds_alternative<event::InstalledChanged>(tail[n - 2])) << id;
    EXPECT_FALSE(std::get<event::InstalledChanged>(tail[n - 2]).installed) << id;  // nothing registered here
  }
  // A finished install leaves no installer behind; the cancelled one keeps its download ready.
  EXPECT_FALSE(fs::exists(installer("photo")));
  EXPECT_FALSE(std::get<event::DownloadReady>(events["photo"][events["photo"].size() - 3]).ready);
  EXPECT_TRUE(std::get<event::DownloadReady>(events["layout"][events["layout"].size() - 3]).ready);

  // Searches the raw text, so photo may not appear anywhere in the saved manifest. A successful
  // installer run doesn't add a record for it either.
  const std::string manifest = test_files::read_file(manifest_file(dirs));
  EXPECT_EQ(manifest.find("photo"), std::string::npos) << manifest;
  // Checked without waiting, so a job has to leave the map before its Notice can be taken.
  EXPECT_TRUE(state->jobs.with([](auto& jobs) { return jobs.empty(); }));
}

}  // namespace
}  // namespace tolvane::native
