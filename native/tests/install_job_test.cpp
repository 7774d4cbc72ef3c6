/*
 * Runs install_job on the test's own thread against doubles for the registry, msiexec, the build
 * channel and the Ostrel installer, then checks the events, the manifest and the installed map it
 * leaves. Each test first seeds the fixture's shared state and hooks, then calls run(), which
 * registers the job, runs it and takes the queued events, so a test can run several jobs in a row.
 * The base profile decides the route: without catalogs a build comes from the release's assets,
 * while the built-in profile asks the channel and sends "ostrel" to its own installer. It has to
 * be set before run(), which reads the active profile at the call. The last test uses the same
 * InstallSystem through the backend's service interface.
 */
#include "native/install/install_job.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "install_test_apps.h"
#include "local_agent.h"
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

// Event kinds without a branch here come back as "other", so an unexpected event still takes a
// place in the list and breaks a comparison instead of disappearing.
std::string kind_of(const BackendEvent& e) {
  if (std::holds_alternative<event::Progress>(e)) return "Progress";
  if (std::holds_alternative<event::PartialDownload>(e)) return "PartialDownload";
  if (std::holds_alternative<event::DownloadReady>(e)) return "DownloadReady";
  if (std::holds_alternative<event::InstalledChanged>(e)) return "InstalledChanged";
  if (std::holds_alternative<event::Notice>(e)) return "Notice";
  return "other";
}

std::vector<std::string> kinds(const std::vector<BackendEvent>& events) {
  std::vector<std::string> out;
  for (const BackendEvent& e : events) out.push_back(kind_of(e));
  return out;
}

// The events that close a job, in this order, whether it succeeded or failed. Tests rely on the
// positions: the notice is the last event and InstalledChanged sits at size() - 2.
const std::vector<std::string> kEnd = {"PartialDownload", "DownloadReady", "InstalledChanged", "Notice"};

// A channel that lists "ostrel-setup.exe" for every app; its checks are never reached here.
class OstrelSetupChannel final : public InstallChannel {
 public:
  // Answers without looking at the app or the release, which is why the Ostrel tests can register
  // a release that has no assets.
  std::optional<InstallBuild> resolve_build(std::string_view, const model::Release&) override {
    return InstallBuild{model::Asset{"ostrel-setup.exe", 1, "https://example.test/o", std::nullopt},
                        model::PackageKind::Msi};
  }
  // Answers an error rather than success, so a job that did come here would not pass the check
  // unnoticed.
  Result<void> check_build(const InstallBuild&, const fs::path&) override { return make_error("not checked here"); }
  Result<void> authorize(const InstallBuild&, const fs::path&) override { return make_error("not checked here"); }
};

// The Ostrel install, answered by the test's own body.
class OstrelThrough final : public OstrelInstaller {
 public:
  using Body = std::function<Result<void>(const InstallEnv& env)>;
  explicit OstrelThrough(Body body) : body_(std::move(body)) {}
  Result<void> install(const model::ProfileApp&, const model::Release&, const InstallBuild&,
                       const std::optional<model::InstalledApp>&, const InstallEnv& env) override {
    // Only the environment is handed on, because that is the one argument a test body looks at.
    return body_(env);
  }
  Result<void> uninstall(const model::InstalledApp&) override { return make_error("not removed here"); }

 private:
  Body body_;
};

class InstallJobTest : public ProfileStateTest {
 protected:
  // The base fixture's SetUp runs first. The system then gets raw pointers to the fixture's own
  // turn and msiexec and shares its registry, so what register_product writes is what the job
  // detects.
  void SetUp() override {
    ProfileStateTest::SetUp();
    system.registry = registry;
    system.msi.turn = &turn;
    // No variable is ever set, so the environment of the machine running the tests can't influence
    // a result.
    system.msi.environment = [](std::string_view) { return std::optional<std::string>(); };
    system.msi.msiexec = &msiexec;
    system.processes = nullptr;  // nothing runs
  }
  // Runs one job on this thread and answers its events; the job entry is registered first.
  std::vector<BackendEvent> run(const model::ProfileApp& app, bool uninstall,
                                std::optional<HttpAgent> http = std::nullopt) {
    state->jobs.with([&](auto& jobs) { jobs[app.id] = control; });
    install_job(InstallJob{state, dirs, std::move(http), host, InstallPreferences{}, app, uninstall, control,
                           model::active_profile()},
                system);
    // install_job takes its own entry out of the map. The check stands in the helper so that it
    // covers successful, failed, paused and cancelled jobs alike.
    EXPECT_FALSE(state->jobs.with([&](auto& jobs) { return jobs.contains(app.id); }));
    return state->events.take();
  }
  // Needs a non-empty list that ends with a notice: std::get throws for another kind, and back()
  // on an empty vector is undefined.
  static event::Notice notice(const std::vector<BackendEvent>& events) {
    return std::get<event::Notice>(events.back());
  }
  // Tag and version are fixed at 1.4.0, so expected texts can name that number. Without a title
  // the notice shows the version instead.
  void know_release(const std::string& id, std::vector<model::Asset> assets = {}, std::string title = {}) {
    model::Release release;
    release.name = std::move(title);
    release.tag = "v1.4.0";
    release.version = model::parse_semver_strict("1.4.0");
    release.assets = std::move(assets);
    state->releases.with([&](auto& map) { map[id] = release; });
  }
  // Seeds only the state's map and not the registry, so the detection at the end of a job may find
  // nothing and replace the entry.
  void detected(const std::string& id, model::InstalledApp installed) {
    state->installed.with([&](auto& map) { map[id] = std::move(installed); });
  }
  // Writes an entry that detection accepts for an app of this name. The subkey name doubles as the
  // product code, which later comes back as the installed app's package.
  void register_product(const std::string& name, const std::string& code) {
    const std::string key = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + code;
    registry->set(platform::Hive::CurrentUser, key, "DisplayName", platform::RegistryValue::text(name));
    registry->set(platform::Hive::CurrentUser, key, "Publisher", platform::RegistryValue::text("Kesmark"));
    registry->set(platform::Hive::CurrentUser, key, "DisplayVersion", platform::RegistryValue::text("1.0.0"));
  }
  HttpAgent any_agent() { return local_agent(fs::path()); }

  std::shared_ptr<BackendState> state = std::make_shared<BackendState>(
      std::make_shared<const EventQueue::Repaint>([] {}), model::Manifest{}, FeedThrottle{});
  ts::TempDir dir;
  UserDirs dirs = dirs_under(dir.path());
  model::HostPlatform host{model::HostOs::Windows, model::HostArch::X64};
  // The same object goes into the jobs map and into the job itself, and it is kept across runs, so
  // a stored byte stays in force until a test stores another.
  std::shared_ptr<JobControl> control = std::make_shared<JobControl>(kJobRun);
  std::shared_ptr<testsupport::RegistryFixture> registry = std::make_shared<testsupport::RegistryFixture>();
  InstallerTurn turn;
  // Ends every run with `exit_code`.
  struct ExitCodeMsiexec final : MsiexecRunner {
    explicit ExitCodeMsiexec(InstallJobTest& test) : test(test) {}
    // Reads the fixture's field at the time of the call, so a test can change exit_code between
    // two runs. A nonzero code is still a successful Result, because the program did run and end.
    Result<std::uint32_t> run(const platform::Command&) override { return test.exit_code; }
    InstallJobTest& test;
  } msiexec{*this};
  // Declared after turn and msiexec, whose addresses it holds, so it is destroyed before them.
  InstallSystem system;
  std::uint32_t exit_code = 0;
  model::ProfileApp photo = install_test_app("photo", "Photo");
  model::ProfileApp ostrel = install_test_app("ostrel", "Ostrel");
};

TEST_F(InstallJobTest, AnUninstallOfNothingDetectedEndsLikeEveryJob) {
  ASSERT_TRUE(model::set_base_profile(profile_without_catalogs()));
  const std::vector<BackendEvent> events = run(photo, true);
  // An uninstall reports its Removing stage before it finds that there is nothing to remove, so
  // five events are expected here, one more than for an install that fails its checks.
  std::vector<std::string> expected{"Progress"};
  expected.insert(expected.end(), kEnd.begin(), kEnd.end());
  EXPECT_EQ(kinds(events), expected);
  EXPECT_EQ(std::get<event::Progress>(events[0]).progress.stage, ProgressStage::Removing);
  EXPECT_TRUE(notice(events).is_error);
  EXPECT_EQ(notice(events).message, "Photo isn't installed");
  EXPECT_EQ(notice(events).app_id, "photo");
}

TEST_F(InstallJobTest, TheFirstFailingCheckOfAnInstallDecides) {
  ASSERT_TRUE(model::set_base_profile(profile_without_catalogs()));
  struct Case {
    bool outside;  // installed by another package manager
    bool agent;
    model::HostOs os;
    bool release;
    std::string text;
  };
  // Each row fails one check and leaves the later ones failing too, so the text proves the order.
  // The first row also lacks an agent and a release, yet the outside install decides. The last row
  // passes everything up to the asset choice, where its release only has a macOS file for a
  // Windows x64 host.
  const std::vector<Case> cases = {
      {true, false, model::HostOs::Windows, false, "Photo came from elsewhere"},
      {false, false, model::HostOs::Windows, false, "secure connections aren't available on this system"},
      {false, true, model::HostOs::Unsupported, false, "this system isn't supported"},
      {false, true, model::HostOs::Windows, false,
       "the latest release hasn't been found yet. Check for updates first."},
      {false, true, model::HostOs::Windows, true, "Photo 1.4.0 has no download for Windows x64"},
  };
  // Judges by origin alone. Only the first case has an ArchPackage install, so the hook stays
  // silent in the others.
  system.outside_install_notice = [](const model::BrandProfile&, const model::ProfileApp& app,
                                     const model::InstalledApp& installed) -> std::optional<std::string> {
    if (installed.origin != model::InstallOrigin::ArchPackage) return std::nullopt;
    return app.name + " came from elsewhere";
  };
  for (const Case& c : cases) {
    // The state is shared by all cases, so both maps are emptied to keep one case from deciding
    // the next.
    state->installed.with([](auto& map) { map.clear(); });
    state->releases.with([](auto& map) { map.clear(); });
    if (c.outside)
      detected("photo",
               model::InstalledApp{std::nullopt, "/usr/bin/photo", "photo", model::InstallOrigin::ArchPackage});
    if (c.release)
      know_release("photo", {model::Asset{"photo-1.4.0-macos-arm64.dmg", 1, "https://example.test/a", std::nullopt}});
    host.os = c.os;
    const std::vector<BackendEvent> events = run(photo, false, c.agent ? std::optional(any_agent()) : std::nullopt);
    // The list must be exactly the closing events: these checks fail before any Progress is sent.
    EXPECT_EQ(kinds(events), kEnd) << c.text;
    EXPECT_EQ(notice(events).message, c.text);
    EXPECT_TRUE(notice(events).is_error);
  }
}

TEST_F(InstallJobTest, APausedDownloadIsReadAgainstTheControlByte) {
  // The built-in profile is in catalog mode: the build comes from the channel and "ostrel" goes to
  // its own installer.
  system.channel = std::make_shared<OstrelSetupChannel>();
  system.ostrel =
      std::make_shared<OstrelThrough>([](const InstallEnv&) -> Result<void> { return make_error("paused"); });
  know_release("ostrel");
  // The installer answers "paused" every time, so only the control byte makes the difference. With
  // kJobRun nobody asked for the pause, so the notice blames the connection; with kJobPause the
  // answer passes through; with kJobCancel it becomes "cancelled".
  const std::pair<std::uint8_t, const char*> cases[] = {
      {kJobRun,
       "The download paused because the connection keeps dropping. Press Resume to continue where it stopped."},
      {kJobPause, "paused"},
      {kJobCancel, "cancelled"},
  };
  for (const auto& [byte, text] : cases) {
    control->store(byte);
    const std::vector<BackendEvent> events = run(ostrel, false, any_agent());
    EXPECT_EQ(notice(events).message, text);
    EXPECT_TRUE(notice(events).is_error);
  }
}

// The toast names the release as its card does: by its title under the catalog, not by the
// package version.
TEST_F(InstallJobTest, TheToastNamesTheReleaseAsItsCardDoes) {
  system.channel = std::make_shared<OstrelSetupChannel>();
  system.ostrel = std::make_shared<OstrelThrough>([](const InstallEnv&) -> Result<void> { return {}; });
  // The title deliberately disagrees with version 1.4.0. The app's name is taken off its front,
  // which leaves "1.3.9 r3" for the notice; seeing 1.4.0 there would mean that the version was
  // used.
  know_release("ostrel", {}, "Ostrel 1.3.9 r3");
  EXPECT_EQ(notice(run(ostrel, false, any_agent())).message, "Ostrel installed: 1.3.9 r3");
}

TEST_F(InstallJobTest, ASuccessRewritesTheManifestOnlyWhenItHeldTheApp) {
  system.channel = std::make_shared<OstrelSetupChannel>();
  system.ostrel = std::make_shared<OstrelThrough>([](const InstallEnv& env) -> Result<void> {
    // run() passes default InstallPreferences, and these must reach the installer as "don't keep".
    EXPECT_FALSE(env.context.keep_installers);
    return {};
  });
  know_release("ostrel");
  const fs::path manifest = manifest_file(dirs);

  std::vector<BackendEvent> events = run(ostrel, false, any_agent());
  EXPECT_EQ(notice(events).message, "Ostrel installed: 1.4.0");
  EXPECT_FALSE(notice(events).is_error);
  // The manifest had no record of the app, so there was nothing to drop and no file may appear.
  EXPECT_FALSE(fs::exists(manifest));

  model::Record record;
  record.version = "1.0.0";
  // This path is never created, so the records don't count as installs when detection runs.
  record.path = dir / "gone";
  state->manifest.with([&](model::Manifest& m) {
    m.apps["ostrel"] = record;
    // A second record shows that only the installed app's entry is dropped when the file is
    // rewritten.
    m.apps["vector"] = record;
  });
  // With an older install known before the job, the notice says "updated to" instead of
  // "installed:".
  detected("ostrel", model::InstalledApp{model::parse_semver_strict("1.0.0"), "ostrel.exe", std::nullopt,
                                         model::InstallOrigin::Launcher});
  events = run(ostrel, false, any_agent());
  EXPECT_EQ(notice(events).message, "Ostrel updated to 1.4.0");
  const std::string written = test_files::read_file(manifest);
  // Searches the whole file, paths included, so the folder given to the remaining record must not
  // contain "ostrel".
  EXPECT_EQ(written.find("ostrel"), std::string::npos) << written;
  EXPECT_NE(written.find("vector"), std::string::npos) << written;
  // Nothing detects Ostrel here, so the common end reports it gone.
  EXPECT_FALSE(std::get<event::InstalledChanged>(events[events.size() - 2]).installed);
  EXPECT_FALSE(find_installed(*state, "ostrel"));
}

TEST_F(InstallJobTest, UninstallKeepsTheManifestWhenItFails) {
  ASSERT_TRUE(model::set_base_profile(profile_without_catalogs()));
  register_product("Photo", "{AAAAAAAA-0000-0000-0000-000000000001}");
  model::Record record;
  record.path = dir / "gone";
  state->manifest.with([&](model::Manifest& m) { m.apps["photo"] = record; });
  detected("photo", model::InstalledApp{std::nullopt, "Photo", "{AAAAAAAA-0000-0000-0000-000000000001}",
                                        model::InstallOrigin::WindowsInstaller});

  exit_code = 1603;
  std::vector<BackendEvent> events = run(photo, true);
  EXPECT_EQ(notice(events).message, "the Windows Installer stopped with error 1603");
  // After a failure neither the file nor the record in memory may change, or the launcher would
  // lose track of an app that is still installed.
  EXPECT_FALSE(fs::exists(manifest_file(dirs)));
  EXPECT_TRUE(state->manifest.with([](model::Manifest& m) { return m.apps.contains("photo"); }));
  // The registry entry is still there, so the closing detection reports the app again under the
  // same product code.
  const auto& changed = std::get<event::InstalledChanged>(events[events.size() - 2]);
  ASSERT_TRUE(changed.installed);
  EXPECT_EQ(changed.installed->package, "{AAAAAAAA-0000-0000-0000-000000000001}");

  // The runner removes nothing from the registry, so success rests on the exit code here: zero is
  // enough for the "removed" notice, for dropping the record and for writing the file.
  exit_code = 0;
  events = run(photo, true);
  EXPECT_EQ(notice(events).message, "Photo was removed");
  EXPECT_FALSE(notice(events).is_error);
  EXPECT_TRUE(fs::exists(manifest_file(dirs)));
  EXPECT_FALSE(state->manifest.with([](model::Manifest& m) { return m.apps.contains("photo"); }));
}

}  // namespace
}  // namespace tolvane::native

#include "native/app_helpers/shell.h"
#include "native/install/installed_programs.h"

namespace tolvane::native {
namespace {

TEST_F(InstallJobTest, TheBackendServicesReachTheSameDetectionAndDownloadState) {
  ASSERT_TRUE(model::set_base_profile(profile_without_catalogs()));
  register_product("Photo", "{AAAAAAAA-0000-0000-0000-000000000001}");
  know_release("photo", {model::Asset{"photo-1.4.0-windows-x64.msi", 3, "https://example.test/p", std::nullopt}});
  // The service gets a copy of the system, which still shares the fixture's registry and points to
  // the same turn and msiexec.
  const std::shared_ptr<InstalledPrograms> programs =
      system_installed_programs(std::make_shared<InstallSystem>(system));
  const model::ProfileSnapshot profile = model::active_profile();

  const std::optional<model::InstalledApp> found = programs->detect(*profile, photo, model::Manifest{});
  ASSERT_TRUE(found);
  EXPECT_EQ(found->origin, model::InstallOrigin::WindowsInstaller);
  const ExpectedDownload expected = programs->expected_download(*profile, photo, *state, dirs, host, {});
  ASSERT_TRUE(expected);
  // The target keeps the asset's own file name inside the downloads folder.
  EXPECT_EQ(expected->first, downloads_dir(dirs) / "photo-1.4.0-windows-x64.msi");
  programs->report_download_state(*profile, photo, *state, dirs, host, {});
  // Reporting sends the same pair, in the same order, that opens a job's closing events.
  EXPECT_EQ(kinds(state->events.take()), (std::vector<std::string>{"PartialDownload", "DownloadReady"}));
  EXPECT_FALSE(system_shell()->open_path("relative.msi"));
}

}  // namespace
}  // namespace tolvane::native
