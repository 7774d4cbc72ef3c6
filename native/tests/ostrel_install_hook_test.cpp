// The Ostrel install as the program assembles it (program_install_system), with only the channel
// view and the installer run its own: which folder the free-space check measures, and whether
// the installer is tidied away afterwards.

#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "install_test_apps.h"
#include "local_agent.h"
#include "native/backend/backend_startup.h"
#include "native/install/install_app.h"
#include "native/kes_channel/kes_channel.h"
#include "profile_state_fixture.h"
#include "test_files.h"
#include "testsupport/temp_dir.h"
#include "testsupport/test_server.h"

namespace tolvane::native {
namespace {

namespace fs = std::filesystem;
namespace ts = testsupport;

// The served body, the asset's size and its digest all come from this one text, so a download
// passes the size and checksum checks whatever the text is changed to.
const std::string kInstaller = "the Ostrel installer";

// Each test fills in what it needs and calls install(), which takes the real path through
// install_app. The two recorders, `measured` and `ran`, are never cleared, so within one test they
// add up over several installs.
class OstrelInstallHook : public ProfileStateTest {
 protected:
  void SetUp() override {
    ProfileStateTest::SetUp();  // the built-in profile: catalog mode, "ostrel" is the Ostrel product
    server.on("GET", "/ostrel-setup-1.5.0.exe", [](const ts::Request& r) { return ts::file_answer(r, kInstaller); });
    asset = model::Asset{"ostrel-setup-1.5.0.exe", kInstaller.size(), server.url("/ostrel-setup-1.5.0.exe"),
                         test_files::sha256_hex(kInstaller)};
    release.tag = "1.5.0";
    release.assets = {asset};
    // The slot offers the same asset that the release lists. It is read from the fixture at each
    // call, and without this match the download would be refused as not authorized.
    view.slot = [this] { return OstrelChannelView::Slot{true, asset, std::nullopt}; };
    view.block_reason = [](std::string_view) { return Result<void>{}; };
    // The answer is the same for each folder and far above the 1 MiB that this tiny installer
    // needs, so the space check passes and only the recorded folder matters.
    view.free_mib = [this](const fs::path& folder) {
      std::lock_guard lock(mutex);
      measured.push_back(folder);
      return std::optional<std::uint64_t>(1'000);
    };
    run = [this](const fs::path& file) -> Result<void> {
      ran.push_back(file);
      return {};
    };
  }

  Result<void> install(const std::optional<model::InstalledApp>& installed, bool keep) {
    const InstallEnv env{local_agent(server.ca_file()), InstallContext{dir / "data", dir / "cache", keep},
                         std::make_shared<JobControl>(kJobRun), [](const DownloadProgress&) {}};
    // The installer is put together anew on each call, so a test can replace `run` between two
    // installs and the next one uses the replacement.
    system.ostrel = launcher_ostrel_installer(view, run);
    return install_app(*model::active_profile(), install_test_app("ostrel", "Ostrel"), release,
                       InstallBuild{asset, model::PackageKind::Msi}, model::PackageKind::Msi, installed, env, system);
  }
  fs::path downloads() const { return dir / "cache" / "downloads"; }

  ts::TestServer server{ts::Scheme::Https};
  ts::TempDir dir;
  KesChannel channel;
  // Built from `channel`, which therefore has to stay declared above it: members are initialised
  // in the order of their declaration.
  InstallSystem system = program_install_system(channel);
  OstrelChannelView view = system_ostrel_channel_view();
  std::function<Result<void>(const fs::path&)> run;
  model::Asset asset;
  model::Release release;
  std::mutex mutex;
  std::vector<fs::path> measured;
  std::vector<fs::path> ran;
};

TEST_F(OstrelInstallHook, ANewInstallMeasuresTheDownloadsFolder) {
  const Result<void> done = install(std::nullopt, false);
  ASSERT_TRUE(done) << done.error();
  ASSERT_EQ(ran, std::vector<fs::path>{downloads() / "ostrel-setup-1.5.0.exe"});
  // Without this the loop below would also pass when nothing was measured at all.
  ASSERT_FALSE(measured.empty());
  for (const fs::path& folder : measured) EXPECT_EQ(folder, downloads());
}

TEST_F(OstrelInstallHook, AnUpdateMeasuresTheFolderOfTheInstalledProgram) {
  // Nothing here creates this program. Only its parent folder, Programs/Ostrel, counts, as the
  // place an update is expected to measure.
  const fs::path program = dir / "Programs" / "Ostrel" / "ostrel.exe";
  const model::InstalledApp installed{std::nullopt, program.string(), std::nullopt, model::InstallOrigin::Launcher};
  const Result<void> done = install(installed, false);
  ASSERT_TRUE(done) << done.error();
  // Before the download and again before the run; the downloaded file's own check measures where
  // it lies.
  EXPECT_EQ(measured, (std::vector<fs::path>{program.parent_path(), downloads(), program.parent_path()}));
}

TEST_F(OstrelInstallHook, TheInstallerIsRemovedAfterASuccessUnlessKept) {
  const fs::path file = downloads() / "ostrel-setup-1.5.0.exe";
  ASSERT_TRUE(install(std::nullopt, false));
  EXPECT_FALSE(fs::exists(file));

  // The same install with keep set shows that the file does reach this path, so its absence above
  // comes from the tidying and not from a wrong path.
  ASSERT_TRUE(install(std::nullopt, true));
  EXPECT_TRUE(fs::exists(file));

  // A failed run leaves it for the next try.
  fs::remove(file);
  // keep stays false in the next call, so the file can only survive because the run failed. The
  // copy kept by the previous install was removed first, so what is found is the new download.
  run = [](const fs::path&) -> Result<void> { return make_error("Ostrel installer did not complete"); };
  EXPECT_EQ(install(std::nullopt, false).error(), "Ostrel installer did not complete");
  EXPECT_TRUE(fs::exists(file));
}

}  // namespace
}  // namespace tolvane::native
