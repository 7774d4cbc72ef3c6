/*
 * Checks how a build is verified, downloaded, installed and uninstalled, with a test HTTPS server
 * handing out the installer and recorders standing in for msiexec and the process check. The
 * recorders write into the fixture that owns them, so a test sets the exit code or the running
 * flag, makes a call, then reads which arguments and locations were seen. Refusals are checked as
 * much for when they happen as for their text: the server's request list and the downloads folder
 * show whether a step came before or after the download. State carries over between the calls of
 * one test, so their order matters.
 */
#include "native/install/install_app.h"

#include <gtest/gtest.h>

#include <mutex>

#include "install_test_apps.h"
#include "local_agent.h"
#include "native/kes_channel/download_authorization.h"
#include "profile_state_fixture.h"
#include "test_files.h"
#include "testsupport/registry_fixture.h"
#include "testsupport/temp_dir.h"
#include "testsupport/test_server.h"

namespace tolvane::native {
namespace {

namespace fs = std::filesystem;
namespace ts = testsupport;

// These bytes needn't form a real package, because msiexec is replaced. The asset's size and the
// expected digest are both computed from them, so changing the text keeps the tests consistent.
constexpr std::string_view kInstaller = "MSI installer bytes";
constexpr const char* kMsiName = "photo-1.4.0-windows-x64.msi";

class InstallAppTest : public ProfileStateTest {
 protected:
  // The base fixture prepares the profile state first, then a profile without catalogs replaces
  // the base one. That lets most tests install with no channel set in `system`.
  void SetUp() override {
    ProfileStateTest::SetUp();
    ASSERT_TRUE(model::set_base_profile(profile_without_catalogs()));
    server.on("GET", std::string("/") + kMsiName,
              [](const ts::Request& r) { return ts::file_answer(r, std::string(kInstaller)); });
    server.on("GET", "/photo.zip", [](const ts::Request& r) { return ts::file_answer(r, std::string(kInstaller)); });
    system.registry = registry;
    // The turn and the msiexec recorder are lent as plain pointers. Both are declared before
    // `system`, so they are destroyed after it.
    system.msi.turn = &turn;
    // Finds no variable whatever name is asked for, so this lookup can't bring in settings of the
    // machine running the tests.
    system.msi.environment = [](std::string_view) { return std::optional<std::string>(); };
    system.msi.msiexec = &msiexec;
    system.processes = std::make_shared<AskedProcesses>(*this);
  }
  // Builds a fresh environment on each call and reads `keep` at that moment, so a test has to set
  // `keep` before calling this. The callback appends under the lock, which keeps `stages` intact
  // if progress arrives from another thread.
  InstallEnv env() {
    return InstallEnv{local_agent(server.ca_file()), InstallContext{dir / "data", dir / "cache", keep},
                      std::make_shared<JobControl>(kJobRun), [this](const DownloadProgress& p) {
                        std::lock_guard lock(mutex);
                        stages.push_back(p.stage);
                      }};
  }
  // Only the asset's name follows `name`; the URL still points to the served MSI. A bad name is
  // therefore refused for the name itself, not because the server lacks the file. Without
  // `sha256`, the digest has to come from a checksum list.
  InstallBuild build(std::optional<std::string> sha256 = std::nullopt, std::string name = kMsiName) {
    return InstallBuild{
        model::Asset{name, kInstaller.size(), server.url("/" + std::string(kMsiName)), std::move(sha256)},
        model::PackageKind::Msi};
  }
  // The URL is the same for every name, so a different spelling tests only how the list is
  // recognized.
  model::Asset sums(std::string name = "SHA256SUMS.txt") {
    return model::Asset{std::move(name), 0, server.url("/SHA256SUMS.txt"), std::nullopt};
  }
  // The handler copies the text and status, since it answers after this call has returned. Tests
  // call it again to change the answer for the same path.
  void serve_sums(std::string text, int status = 200) {
    server.on("GET", "/SHA256SUMS.txt", [=](const ts::Request&) { return ts::text_answer(text, status); });
  }
  fs::path downloaded() const { return dir / "cache" / "downloads" / kMsiName; }
  model::Release release() {
    model::Release r;
    r.tag = "v1.4.0";
    r.version = model::parse_semver_strict("1.4.0");
    return r;
  }

  ts::TestServer server{ts::Scheme::Https};
  ts::TempDir dir;
  std::shared_ptr<testsupport::RegistryFixture> registry = std::make_shared<testsupport::RegistryFixture>();
  InstallerTurn turn;
  // Records each run's arguments and ends with `exit_code`.
  struct RecordingMsiexec final : MsiexecRunner {
    explicit RecordingMsiexec(InstallAppTest& test) : test(test) {}
    Result<std::uint32_t> run(const platform::Command& command) override {
      std::vector<std::string> args;
      for (const platform::Argument& a : command.args) args.push_back(a.text);
      test.runs.push_back(args);
      return test.exit_code;
    }
    InstallAppTest& test;
  } msiexec{*this};
  // Records each location asked about; everything runs while `running` holds.
  struct AskedProcesses final : ProcessCheck {
    explicit AskedProcesses(InstallAppTest& test) : test(test) {}
    bool is_running(std::string_view location) override {
      test.asked_running.emplace_back(location);
      return test.running;
    }
    InstallAppTest& test;
  };
  InstallSystem system;
  std::vector<std::vector<std::string>> runs;
  // Read at the end of each recorded run, so a test can change the result between two installs.
  std::uint32_t exit_code = 0;
  bool running = false;
  bool keep = false;
  std::vector<std::string> asked_running;
  std::mutex mutex;
  std::vector<ProgressStage> stages;
  const std::string digest = test_files::sha256_hex(kInstaller);
  model::ProfileApp app = install_test_app("photo", "Photo");
};

// The digest may come with the build or from a list among the release's assets. In a list, the
// first line naming the file decides, even when a later line names it again.
TEST_F(InstallAppTest, TakesTheDigestFromTheBuildOrTheFirstLineOfTheChecksumList) {
  Result<fs::path> file = verify_and_download({}, build(digest), env());
  ASSERT_TRUE(file) << file.error();
  EXPECT_EQ(*file, downloaded());
  EXPECT_EQ(test_files::read_file(*file), kInstaller);
  EXPECT_EQ(stages.back(), ProgressStage::Verifying);
  // Removes the finished file so that the next call can't succeed just by finding it.
  fs::remove(*file);

  // The first line has the right digest but another file's name, the second matches, and the third
  // gives the MSI an all-zero digest. Success shows that the third line didn't override the
  // second.
  serve_sums(digest + "  other.msi\n" + digest + "  " + kMsiName + "\n" + std::string(64, '0') + "  " + kMsiName +
             "\n");
  file = verify_and_download({sums()}, build(), env());
  ASSERT_TRUE(file) << file.error();
  fs::remove(*file);

  // With the two MSI lines swapped, the zero digest comes first and doesn't match the served
  // bytes. The correct second line doesn't rescue the download.
  serve_sums(std::string(64, '0') + "  " + kMsiName + "\n" + digest + "  " + kMsiName + "\n");
  EXPECT_FALSE(verify_and_download({sums()}, build(), env()));
}

TEST_F(InstallAppTest, RefusesABuildWithoutChecksumBeforeDownloading) {
  const std::string none = std::string("the release publishes no checksum for ") + kMsiName +
                           ", so it can't be verified and wasn't installed. Try again later, or report it on GitHub.";
  EXPECT_EQ(verify_and_download({}, build(), env()).error(), none);
  // The lower-case name isn't accepted as a checksum list, so it ends like a release with no list,
  // and nothing is requested.
  EXPECT_EQ(verify_and_download({sums("sha256sums.txt")}, build(), env()).error(), none);
  EXPECT_TRUE(server.requests().empty());

  // A list that doesn't mention the MSI and a list answered with 404 both count as no checksum.
  // Status 500 below gets a different message that suggests trying again, because the list may
  // exist.
  serve_sums(digest + "  other.msi\n");
  EXPECT_EQ(verify_and_download({sums()}, build(), env()).error(), none);
  serve_sums("gone", 404);
  EXPECT_EQ(verify_and_download({sums()}, build(), env()).error(), none);
  serve_sums("broken", 500);
  const std::string error = verify_and_download({sums()}, build(), env()).error();
  EXPECT_TRUE(error.starts_with("couldn't fetch the release's checksums (")) << error;
  EXPECT_TRUE(error.ends_with("). Try again")) << error;
  // Three lists were asked for by now, and none of those calls went on to request the installer.
  for (const ts::Request& r : server.requests()) EXPECT_EQ(r.path, "/SHA256SUMS.txt");

  // The digest is valid here, so the parent-folder part of the name is the only ground for
  // refusal. The missing downloads folder then shows that no call in this test got as far as
  // creating it.
  EXPECT_EQ(verify_and_download({}, build(digest, "../photo.msi"), env()).error(),
            "the release has an unexpected file name");
  EXPECT_FALSE(fs::exists(dir / "cache" / "downloads"));
}

// Follows one package through success, success with `keep`, cancellation and failure. Each later
// step relies on the file the previous one left behind.
TEST_F(InstallAppTest, RunsTheInstallerAndKeepsItOnlyWhenAsked) {
  ASSERT_TRUE(install_app(*model::active_profile(), app, release(), build(digest), model::PackageKind::Msi,
                          std::nullopt, env(), system));
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0], msi_install_arguments(downloaded()));
  EXPECT_FALSE(fs::exists(downloaded()));
  EXPECT_TRUE(asked_running.empty());  // nothing was installed before

  keep = true;
  ASSERT_TRUE(install_app(*model::active_profile(), app, release(), build(digest), model::PackageKind::Msi,
                          std::nullopt, env(), system));
  EXPECT_TRUE(fs::exists(downloaded()));
  EXPECT_EQ(stages.back(), ProgressStage::Installing);

  // Windows Installer code 1602 means the user cancelled, so it gets its own message instead of
  // the numbered error used for 1603.
  exit_code = 1602;
  EXPECT_EQ(install_app(*model::active_profile(), app, release(), build(digest), model::PackageKind::Msi, std::nullopt,
                        env(), system)
                .error(),
            "install cancelled");
  exit_code = 1603;
  // With `keep` off, a successful run would delete the installer, so its presence afterwards is
  // due to the failed run.
  keep = false;
  EXPECT_EQ(install_app(*model::active_profile(), app, release(), build(digest), model::PackageKind::Msi, std::nullopt,
                        env(), system)
                .error(),
            "the Windows Installer stopped with error 1603");
  EXPECT_TRUE(fs::exists(downloaded()));  // kept for the next try
}

// The two refusals sit on either side of the download: a running program stops the install before
// any request, an unsupported package kind only once the file is there.
TEST_F(InstallAppTest, RefusesARunningProgramBeforeDownloadingAndOtherKindsAfter) {
  const model::InstalledApp installed{model::parse_semver_strict("1.0.0"), "C:\\Photo\\photo.exe", "{A}",
                                      model::InstallOrigin::WindowsInstaller};
  running = true;
  EXPECT_EQ(install_app(*model::active_profile(), app, release(), build(digest), model::PackageKind::Msi, installed,
                        env(), system)
                .error(),
            "Photo is running. Quit it, then try again.");
  EXPECT_EQ(asked_running, std::vector<std::string>{"C:\\Photo\\photo.exe"});
  EXPECT_TRUE(server.requests().empty());

  model::InstalledApp other = installed;
  // `running` is still true, so reaching the package-kind error proves that this origin skipped
  // the check.
  other.origin = model::InstallOrigin::DebianPackage;  // no running check for it
  // Only the kind changes. The asset keeps the MSI's name and URL, which is why the file is later
  // found at `downloaded()`.
  InstallBuild zip = build(digest);
  zip.kind = model::PackageKind::PortableZip;
  EXPECT_EQ(
      install_app(*model::active_profile(), app, release(), zip, model::PackageKind::PortableZip, other, env(), system)
          .error(),
      "Portable (.zip) isn't supported on this system");
  EXPECT_TRUE(fs::exists(downloaded()));
  EXPECT_TRUE(runs.empty());
}

TEST_F(InstallAppTest, CatalogModeRefusesWithoutTheChannelChecks) {
  // Drops the profile without catalogs set in SetUp. The built-in profile is in catalog mode,
  // where an install needs a channel and `system.channel` is still empty.
  testsupport::reset_profile_state();
  EXPECT_EQ(install_app(*model::active_profile(), app, release(), build(digest), model::PackageKind::Msi, std::nullopt,
                        env(), system)
                .error(),
            kDownloadChannelUnavailable);

  std::vector<std::string> checks;
  // Lets every build through its check and authorizes no download.
  struct RefusingChannel final : InstallChannel {
    explicit RefusingChannel(std::vector<std::string>& checks) : checks(checks) {}
    std::optional<InstallBuild> resolve_build(std::string_view, const model::Release&) override { return std::nullopt; }
    Result<void> check_build(const InstallBuild&, const fs::path& folder) override {
      checks.push_back("check " + folder.filename().string());
      return {};
    }
    // Records the call before refusing, so the log shows that authorization was reached and with
    // which file.
    Result<void> authorize(const InstallBuild& b, const fs::path& file) override {
      checks.push_back("authorize " + file.filename().string());
      EXPECT_EQ(b.asset.name, kMsiName);
      return make_error("Download not authorized");
    }
    std::vector<std::string>& checks;
  };
  system.channel = std::make_shared<RefusingChannel>(checks);
  EXPECT_EQ(install_app(*model::active_profile(), app, release(), build(digest), model::PackageKind::Msi, std::nullopt,
                        env(), system)
                .error(),
            "Download not authorized");
  // The folder check comes first and sees a folder named after the app id; authorization follows
  // with the installer's file name. Its refusal ends the install before msiexec runs.
  EXPECT_EQ(checks, (std::vector<std::string>{"check photo", std::string("authorize ") + kMsiName}));
  EXPECT_TRUE(runs.empty());
}

TEST_F(InstallAppTest, UninstallsOnlyWhatTheWindowsInstallerRegistered) {
  const JobControl control{kJobRun};
  const ProgressCallback progress = [](const DownloadProgress&) {};
  // Varies only the origin. The product code is left empty, so an uninstall has to find it in the
  // registry.
  const auto uninstall = [&](model::InstallOrigin origin) {
    return uninstall_app(*model::active_profile(), app,
                         model::InstalledApp{std::nullopt, "photo.exe", std::nullopt, origin}, control, progress,
                         system);
  };
  EXPECT_EQ(uninstall(model::InstallOrigin::Launcher).error(), "Tolvane can't be removed from here");
  EXPECT_EQ(uninstall(model::InstallOrigin::DebianPackage).error(), "Debian package can't be removed from here");
  EXPECT_EQ(uninstall(model::InstallOrigin::SystemBinary).error(),
            "Photo was installed outside the launcher. Update or remove it the way it was installed.");
  EXPECT_EQ(uninstall(model::InstallOrigin::WindowsInstaller).error(),
            "Photo isn't registered with the Windows Installer");

  // The last part of the key is the product code. It appears nowhere in the `InstalledApp` above,
  // so finding it in msiexec's arguments shows that it was read from this entry.
  const std::string key =
      "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\{AAAAAAAA-0000-0000-0000-000000000001}";
  registry->set(platform::Hive::CurrentUser, key, "DisplayName", platform::RegistryValue::text("Photo"));
  registry->set(platform::Hive::CurrentUser, key, "Publisher", platform::RegistryValue::text("Kesmark"));
  EXPECT_TRUE(uninstall(model::InstallOrigin::WindowsInstaller));
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0], msi_uninstall_arguments("{AAAAAAAA-0000-0000-0000-000000000001}"));

  // A running program now takes precedence over the launcher's own refusal seen earlier, while
  // Flatpak still gets its origin message. The run count stays at one, so none of these calls
  // started msiexec.
  running = true;
  EXPECT_EQ(uninstall(model::InstallOrigin::WindowsInstaller).error(), "Photo is running. Quit it, then try again.");
  EXPECT_EQ(uninstall(model::InstallOrigin::Launcher).error(), "Photo is running. Quit it, then try again.");
  EXPECT_EQ(uninstall(model::InstallOrigin::Flatpak).error(), "Flatpak can't be removed from here");
  EXPECT_EQ(runs.size(), 1u);
}

}  // namespace
}  // namespace tolvane::native
