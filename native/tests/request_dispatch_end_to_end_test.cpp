// The whole engine without a window, assembled as start-up assembles it: data and cache folders in
// a temporary home, the HTTP agent trusting the test certificate, the core repository and a user
// repository with its signed channel served from a loopback HTTPS server with keys made at run
// time, and a stand-in msiexec. The window's part is played by submit and take_events.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "../../platform/tests/test_helpers.h"
#include "channel_test_fixture.h"
#include "model/profile_lookup.h"
#include "native/backend/backend_startup.h"
#include "native/install/install_app.h"
#include "native/kes_backend/repository_block.h"
#include "native/kes_backend/repository_state.h"
#include "native/kes_channel/kes_channel.h"
#include "native/runtime/clock.h"
#include "platform/known_folders.h"
#include "platform/path_text.h"
#include "platform/registry.h"
#include "repository_fixture.h"
#include "request_dispatch_fixture.h"
#include "test_files.h"
#include "testsupport/file_times.h"
#include "testsupport/profile_state.h"
#include "testsupport/registry_fixture.h"

namespace tolvane::native {
namespace {

namespace fs = std::filesystem;
namespace ts = testsupport;
using testsupport::KeyType;
using testsupport::TestKey;

constexpr std::string_view kUninstall = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
constexpr std::string_view kProductCode = "{6F1A2B3C-4D5E-4F60-8172-93A4B5C6D7E8}";
constexpr std::size_t kInstallerSize = 3 * 1024 * 1024;

// The events of one phase by name, with each run of Progress events of one stage shown once.
std::vector<std::string> phase_names(const std::vector<BackendEvent>& events) {
  std::vector<std::string> names;
  for (const BackendEvent& event : events) {
    std::string name = event_names({event}).front();
    if (const auto* progress = std::get_if<event::Progress>(&event)) {
      static const char* const stages[] = {"Downloading",        "Reconnecting", "Verifying",
                                           "WaitingForOtherApp", "Installing",   "Removing"};
      name += "/";
      name += stages[static_cast<int>(progress->progress.stage)];
    }
    if (names.empty() || names.back() != name || !std::holds_alternative<event::Progress>(event)) names.push_back(name);
  }
  return names;
}

const event::Notice* last_notice(const std::vector<BackendEvent>& events) {
  for (auto it = events.rbegin(); it != events.rend(); ++it) {
    if (const auto* notice = std::get_if<event::Notice>(&*it)) return notice;
  }
  return nullptr;
}

class EngineEndToEnd : public ProfileStateTest {
 protected:
  void SetUp() override {
    ProfileStateTest::SetUp();
    const std::int64_t now = static_cast<std::int64_t>(unix_now());

    // The user repository's product, its icon and its signed channel with one Windows build.
    const std::string icon = repository_testing::png_bytes("quill");
    docs.put("/icons/quill.png", icon);
    model::RepositoryProduct quill = repository_product("quill");
    quill.icon = {docs.url("/icons/quill.png"), feed::sha256_hex(icon), icon.size()};
    quill.source.value = model::ProductSource::KesmarkChannel{docs.url("/channel/beta/index.json")};
    quill.repo_id = "example";
    testing::Build build = testing::quill_build();
    build.files.front().bytes = installer;
    testing::publish_channel(docs, key, {build}, now - 3'600, now + 86'400);
    installer_path = "/" + build.files.front().url;
    // Sent slowly, so that a pause lands in the middle; resumable through Range.
    docs.server().on("GET", installer_path, [this](const ts::Request& request) {
      return ts::sent_slowly(ts::file_answer(request, installer), 64 * 1024, std::chrono::milliseconds(15));
    });

    const auto publish = [&](const std::string& path, const std::string& id,
                             std::vector<model::RepositoryProduct> products, bool sign) {
      const std::string body =
          repository_testing::document_json({id, "Repository " + id, now - 60, now + 86'400, products});
      docs.put(path, body);
      if (sign) docs.put(path + ".sig", key.signature_file(body));
    };
    publish("/repo/example.json", "example", {quill}, true);
    // The core repository is pinned to the maker's key, which no test holds: it is served unsigned,
    // from the address TOLVANE_REPOSITORY names while unsigned documents are allowed.
    publish("/repo/kesmark.json", "kesmark", {}, false);

    // The stand-in msiexec under a made-up SystemRoot.
    const Result<fs::path> self = platform::executable_path();
    ASSERT_TRUE(self) << self.error();
    const bool windows = self->extension() == ".exe";
    fs::create_directories(system32());
    fs::copy_file(self->parent_path() / (windows ? "installer_stand_in.exe" : "installer_stand_in"),
                  system32() / "msiexec.exe");
    fs::permissions(system32() / "msiexec.exe", fs::perms::owner_all);
  }

  void start() {
    InstallSystem system = program_install_system(channel);
    system.registry = registry;
    const std::string root = platform::path_text(home / "Windows");
    system.msi.environment = [root](std::string_view name) {
      return std::string(name) == "SystemRoot" ? std::optional<std::string>(root) : std::nullopt;
    };
    BackendStartup startup;
    const fs::path bin = home / "bin";
    const fs::path local = home / "local";
    startup.folders.executable = [bin] { return Result<fs::path>(bin / "tolvane.exe"); };
    startup.folders.local_app_data = [local] { return Result<fs::path>(local); };
    startup.agent.environment = [](std::string_view) { return std::optional<std::string>(); };
    startup.agent.trusted_ca_file = docs.ca_file();
    startup.channel = &channel;
    startup.install_system = std::make_shared<const InstallSystem>(std::move(system));
    backend = start_backend(std::move(startup));
  }

  // Takes events until `done` holds for them (or a minute passes).
  std::vector<BackendEvent> phase(const std::function<bool(const std::vector<BackendEvent>&)>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::vector<BackendEvent> events;
    while (std::chrono::steady_clock::now() < deadline) {
      for (BackendEvent& event : backend->take_events()) events.push_back(std::move(event));
      if (done(events)) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return events;
  }
  // Takes events until the start-up scan has ended, with all it reported: the scan reports before
  // it clears its flag, so a take after the flag is seen clear gets what the last take missed.
  std::vector<BackendEvent> after_scan() {
    std::vector<BackendEvent> events = phase([&](const auto&) { return !state().scan_running; });
    for (BackendEvent& event : backend->take_events()) events.push_back(std::move(event));
    return events;
  }
  static bool ended_with_notice(const std::vector<BackendEvent>& events) {
    return !events.empty() && std::holds_alternative<event::Notice>(events.back());
  }
  bool quiet() { return state().jobs.copy().empty() && !state().refresh_running && !state().scan_running; }
  BackendState& state() { return *backend->state(); }
  fs::path system32() const { return home / "Windows" / "System32"; }
  std::vector<std::string> msiexec_calls() const {
    std::vector<std::string> lines;
    std::ifstream log(system32() / "calls.log");
    for (std::string line; std::getline(log, line);) lines.push_back(line);
    return lines;
  }

  ts::TempDir home;
  // Read by the installer's handler, so it outlives the server.
  std::string installer = std::string(kInstallerSize, 'q');
  testing::DocumentServer docs;
  TestKey key = TestKey::generate(KeyType::Ed25519);
  std::string installer_path;
  platform::test::ScopedEnv allow_unsigned{"TOLVANE_ALLOW_UNSIGNED", "1"};
  platform::test::ScopedEnv core_address{"TOLVANE_REPOSITORY", docs.url("/repo/kesmark.json")};
  std::shared_ptr<testsupport::RegistryFixture> registry = std::make_shared<testsupport::RegistryFixture>();
  KesChannel channel{[] {
    ChannelSources sources;
    // The program's sources: the stored repository refresh, the repositories' keys and blocks.
    sources.products = [] {
      std::optional<RepositoryRefresh> last = last_repository_refresh();
      return last ? last->products : model::builtin_catalog();
    };
    sources.repository_key = [](std::string_view id) { return repository_key(id); };
    sources.block_reason = [](std::string_view id) { return repository_block_reason(id); };
    sources.probe_machine = [] { return testing::windows_machine(); };
    sources.probe_requirements = [](const fs::path&) { return testing::windows_machine(); };
    return sources;
  }()};
  std::unique_ptr<Backend> backend;
};

TEST_F(EngineEndToEnd, RefreshInstallPauseResumeAndUninstall) {
  // What a writer killed an hour ago left beside the manifest goes at start-up.
  fs::create_directories(home / "local" / "Tolvane");
  const fs::path leftover = test_files::write_file(home / "local" / "Tolvane", "installed.0123456789abcdef0.tmp", "{");
  ts::set_last_write_time(leftover, fs::file_time_type::clock::now() - std::chrono::hours(1));
  start();
  EXPECT_FALSE(fs::exists(leftover));
  const fs::path data = home / "local" / "Tolvane";
  const fs::path downloads = data / "downloads";
  ASSERT_EQ(backend->dirs().data, data);
  ASSERT_EQ(backend->dirs().cache, data);

  // Start-up: the seeding sends nothing in catalog mode; the scan reports the machine, then every
  // built-in app's installation and downloads.
  std::vector<BackendEvent> events = after_scan();
  std::vector<std::string> expected{"MachineProfile"};
  for (const model::ProfileApp& app : model::builtin_profile().apps) expected.push_back("InstalledChanged:" + app.id);
  for (const model::ProfileApp& app : model::builtin_profile().apps) {
    expected.push_back("PartialDownload:" + app.id);
    expected.push_back("DownloadReady:" + app.id);
  }
  EXPECT_EQ(event_names(events), expected);

  // The window's repository list: the core one and the user's, then a refresh.
  feed::RepositoryConfig example;
  example.id = "example";
  example.name = {"Example", "مثال"};
  example.url = docs.url("/repo/example.json");
  example.public_key = key.public_key_text();
  backend->submit(request::SetRepositories{{feed::default_repository(), example}});
  backend->submit(request::Refresh{true});
  events = phase([](const auto& all) { return has_event<event::RefreshFinished>(all); });
  EXPECT_EQ(
      event_names(events),
      (std::vector<std::string>{"RefreshStarted", "RepositoriesRefreshed", "InstalledChanged:quill",
                                "ChannelBuilds:quill", "AppCheck:quill", "ChannelBuilds:tolvane", "RefreshFinished"}));
  ASSERT_EQ(events.size(), 7u);
  const auto& refreshed = *std::get<event::RepositoriesRefreshed>(events[1]).refresh;
  ASSERT_EQ(refreshed.repositories.size(), 2u);
  EXPECT_EQ(refreshed.repositories[1].status, feed::RepositoryStatus::Ok);
  const auto& check = std::get<event::AppCheck>(events[4]);
  ASSERT_TRUE(std::holds_alternative<CheckFound>(check.outcome)) << std::get<CheckNotAvailable>(check.outcome).reason;
  EXPECT_FALSE(std::get<event::ChannelBuilds>(events[3]).blocked);
  EXPECT_EQ(model::active_profile()->apps.size(), 1u);
  EXPECT_TRUE(fs::exists(data / "repositories"));

  // Install, paused in the middle of the download.
  test_files::write_file(system32(), "hold", "");
  backend->submit(request::Install{"quill"});
  events = phase([](const auto& all) {
    for (const BackendEvent& e : all) {
      const auto* p = std::get_if<event::Progress>(&e);
      if (p && p->progress.stage == ProgressStage::Downloading && p->progress.done > 0) return true;
    }
    return false;
  });
  backend->submit(request::Pause{"quill"});
  for (BackendEvent& e : phase(ended_with_notice)) events.push_back(std::move(e));
  ASSERT_NE(last_notice(events), nullptr);
  EXPECT_EQ(last_notice(events)->message, "paused");
  EXPECT_TRUE(last_notice(events)->is_error);
  const fs::path partial = downloads / ("Quill-1.4.2-x64.msi." + std::to_string(kInstallerSize) + ".part");
  ASSERT_TRUE(fs::exists(partial));
  const std::uintmax_t kept = fs::file_size(partial);
  EXPECT_GT(kept, 0u);
  EXPECT_LT(kept, kInstallerSize);
  EXPECT_TRUE(msiexec_calls().empty());

  // Install again: the download resumes where it stopped, and the installer runs; while it runs
  // the package registers itself, as a real one would.
  docs.server().clear_requests();
  backend->submit(request::Install{"quill"});
  std::vector<BackendEvent> resumed = phase([&](const auto&) { return fs::exists(system32() / "running"); });
  ASSERT_TRUE(fs::exists(system32() / "running")) << "msiexec never started";
  const std::string key_path = std::string(kUninstall) + "\\" + std::string(kProductCode);
  registry->set(platform::Hive::LocalMachine, key_path, "DisplayName",
                platform::RegistryValue::text(model::active_profile()->apps[0].name), platform::RegistryView::Bits64);
  registry->set(platform::Hive::LocalMachine, key_path, "Publisher", platform::RegistryValue::text("Kesmark"),
                platform::RegistryView::Bits64);
  registry->set(platform::Hive::LocalMachine, key_path, "DisplayVersion", platform::RegistryValue::text("1.4.2"),
                platform::RegistryView::Bits64);
  fs::remove(system32() / "hold");
  for (BackendEvent& e : phase(ended_with_notice)) resumed.push_back(std::move(e));
  ASSERT_NE(last_notice(resumed), nullptr);
  EXPECT_FALSE(last_notice(resumed)->is_error) << last_notice(resumed)->message;
  bool ranged = false;
  for (const ts::Request& request : docs.server().requests()) {
    if (request.path == installer_path && request.header("Range") == "bytes=" + std::to_string(kept) + "-")
      ranged = true;
  }
  EXPECT_TRUE(ranged) << "the second download did not resume";
  ASSERT_EQ(msiexec_calls().size(), 1u);
  EXPECT_TRUE(msiexec_calls()[0].starts_with("/i\t")) << msiexec_calls()[0];
  EXPECT_FALSE(fs::exists(partial));
  // A Windows Installer package is found through its registration, not through installed.json.
  EXPECT_EQ(test_files::read_file_if_present(data / "installed.json").find("\"quill\""), std::string::npos);
  const auto& installed_event = std::get<event::InstalledChanged>(resumed[resumed.size() - 2]);
  ASSERT_TRUE(installed_event.installed.has_value());
  EXPECT_EQ(installed_event.installed->origin, model::InstallOrigin::WindowsInstaller);

  // Uninstall through the Windows Installer; the package is gone from the registry afterwards.
  test_files::write_file(system32(), "hold", "");
  backend->submit(request::Uninstall{"quill"});
  std::vector<BackendEvent> removed = phase([&](const auto&) { return msiexec_calls().size() == 2; });
  registry->set(platform::Hive::LocalMachine, key_path, "DisplayName", platform::RegistryValue::text("removed"),
                platform::RegistryView::Bits64);
  fs::remove(system32() / "hold");
  for (BackendEvent& e : phase(ended_with_notice)) removed.push_back(std::move(e));
  ASSERT_NE(last_notice(removed), nullptr);
  EXPECT_FALSE(last_notice(removed)->is_error) << last_notice(removed)->message;
  ASSERT_EQ(msiexec_calls().size(), 2u);
  EXPECT_EQ(msiexec_calls()[1], "/x\t" + std::string(kProductCode) + "\t/passive\t/norestart");
  const auto& gone = std::get<event::InstalledChanged>(removed[removed.size() - 2]);
  EXPECT_FALSE(gone.installed.has_value());

  // The three jobs as the window saw them (each run of progress reports of one stage shown once).
  const std::vector<std::string> tail = {"PartialDownload:quill", "DownloadReady:quill", "InstalledChanged:quill",
                                         "Notice:quill"};
  const auto stages = [&](std::vector<std::string> names) {
    names.insert(names.end(), tail.begin(), tail.end());
    return names;
  };
  EXPECT_EQ(phase_names(events), stages({"Progress:quill/Downloading"}));
  EXPECT_EQ(phase_names(resumed),
            stages({"Progress:quill/Downloading", "Progress:quill/Verifying", "Progress:quill/Installing"}));
  EXPECT_EQ(phase_names(removed), stages({"Progress:quill/Removing"}));

  // Nothing is left running, and nothing more arrives.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!quiet() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(quiet());
  EXPECT_FALSE(fs::exists(system32() / "running"));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_TRUE(backend->take_events().empty());
  EXPECT_FALSE(fs::exists(downloads / "Quill-1.4.2-x64.msi"));  // installers are not kept by default

  // The repository list goes back to the built-in one for the tests that follow.
  backend->submit(request::SetRepositories{{feed::default_repository()}});
}

// A repository the user adds shows its apps as soon as the window lists it, and is checked at once
// without a Refresh. A start within the
// check interval: the window's repository list alone, with no refresh, gives the catalog the last
// run stored, its app with what is installed of it, from disk and at once. Where no Windows
// Installer can run, the window is told that installs are not supported.
TEST_F(EngineEndToEnd, AddedAndStoredRepositoriesShowAtOnceAndNoInstallerMeansNoInstalls) {
  start();
  EXPECT_TRUE(backend->reveal_label().installs_supported) << "the stand-in msiexec is there";
  after_scan();
  backend->submit(request::SetRepositories{{feed::default_repository()}});
  EXPECT_TRUE(event_names(backend->take_events()).empty()) << "nothing stored yet: nothing to show before a refresh";

  backend->submit(request::AddRepository{docs.url("/repo/example.json"), key.public_key_text()});
  std::vector<BackendEvent> events = phase([](const auto& all) { return has_event<event::RepositoryAdded>(all); });
  ASSERT_TRUE(has_event<event::RepositoryAdded>(events));
  const auto added = std::get<event::RepositoryAdded>(events.back()).result;  // a copy: `events` is reused
  ASSERT_TRUE(added) << added.error();
  docs.server().clear_requests();
  backend->submit(request::SetRepositories{{feed::default_repository(), **added}});
  // The core repository has stored nothing yet: the built-in catalog stands in for it, as in a
  // refresh that cannot reach it. That is shown before the check of the new repository starts.
  std::vector<std::string> expected{"RepositoriesRefreshed"};
  for (const model::ProfileApp& app : model::active_profile()->apps) expected.push_back("InstalledChanged:" + app.id);
  events = backend->take_events();
  std::vector<std::string> listed = event_names(events);
  if (listed.size() > expected.size() && listed.back() == "RefreshStarted") listed.pop_back();
  EXPECT_EQ(listed, expected);
  ASSERT_TRUE(model::find_profile_app(*model::active_profile(), "quill")) << "the added repository's app is listed";
  EXPECT_EQ(model::active_profile()->apps.size(), model::builtin_profile().apps.size() + 1);

  // With no Refresh asked for, the new repository and its app's channel are checked at once, and
  // the app gets its real state from that check.
  for (BackendEvent& e : phase([](const auto& all) { return has_event<event::RefreshFinished>(all); }))
    events.push_back(std::move(e));
  bool channel_asked = false;
  for (const ts::Request& request : docs.server().requests()) {
    if (request.path == "/channel/beta/index.json") channel_asked = true;
  }
  EXPECT_TRUE(channel_asked) << "the added repository's channel was never asked for";
  const event::AppCheck* checked = nullptr;
  const RepositoryRefresh* first_refresh = nullptr;
  for (const BackendEvent& e : events) {
    if (const auto* check = std::get_if<event::AppCheck>(&e); check && check->app_id == "quill") checked = check;
    if (const auto* refreshed = std::get_if<event::RepositoriesRefreshed>(&e)) first_refresh = refreshed->refresh.get();
  }
  ASSERT_NE(checked, nullptr) << "the added repository's app was never checked";
  EXPECT_TRUE(std::holds_alternative<CheckFound>(checked->outcome));
  ASSERT_NE(first_refresh, nullptr);
  const RepositoryRefresh first = *first_refresh;
  ASSERT_EQ(first.repositories.size(), 2u);
  EXPECT_EQ(first.repositories[1].status, feed::RepositoryStatus::Ok);

  // The same list again, or one that only drops or disables a repository, checks nothing.
  docs.server().clear_requests();
  feed::RepositoryConfig disabled = **added;
  disabled.enabled = false;
  for (const std::vector<feed::RepositoryConfig>& list :
       {std::vector<feed::RepositoryConfig>{feed::default_repository(), **added},
        std::vector<feed::RepositoryConfig>{feed::default_repository(), disabled}}) {
    backend->submit(request::SetRepositories{list});
    EXPECT_FALSE(state().refresh_running);
  }
  EXPECT_TRUE(docs.server().requests().empty());
  // Enabling it again checks it again.
  backend->submit(request::SetRepositories{{feed::default_repository(), **added}});
  events = phase([](const auto& all) { return has_event<event::RefreshFinished>(all); });
  EXPECT_TRUE(has_event<event::RefreshFinished>(events));
  EXPECT_FALSE(docs.server().requests().empty());

  // The next run, with the repository out of reach.
  backend.reset();
  testsupport::reset_profile_state();
  docs.server().on("GET", "/repo/example.json", [](const ts::Request&) { return ts::text_answer("", 404); });
  fs::remove(system32() / "msiexec.exe");
  start();
  EXPECT_FALSE(backend->reveal_label().installs_supported);
  after_scan();
  EXPECT_EQ(model::active_profile()->apps.size(), model::builtin_profile().apps.size());
  backend->submit(request::SetRepositories{first.repositories});
  events = backend->take_events();
  EXPECT_EQ(event_names(events), (std::vector<std::string>{"RepositoriesRefreshed", "InstalledChanged:quill"}));
  ASSERT_FALSE(events.empty());
  const auto* shown = std::get_if<event::RepositoriesRefreshed>(&events[0]);
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->refresh->repositories[1].status, feed::RepositoryStatus::Ok);
  EXPECT_TRUE(shown->refresh->new_products.empty());
  ASSERT_EQ(model::active_profile()->apps.size(), 1u);
  EXPECT_EQ(model::active_profile()->apps[0].id, "quill");
}

}  // namespace
}  // namespace tolvane::native
