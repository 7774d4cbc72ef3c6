/*
 * Checks which package kinds an install may use, which build is picked for a computer, and what is
 * reported about its download on disk. The fixture keeps a remembered release and temporary user
 * folders, and the tests change these between reports. A build comes from the release's assets or,
 * in catalog mode, from a lookup passed in by the caller. Its name and size then decide which file
 * counts as partial or finished.
 */
#include "native/jobs/install_build.h"

#include <gtest/gtest.h>

#include "install_test_apps.h"
#include "profile_state_fixture.h"
#include "test_files.h"
#include "testsupport/temp_dir.h"

namespace tolvane::native {
namespace {

namespace fs = std::filesystem;
using K = model::PackageKind;

TEST(InstallKinds, MsiAlwaysAndThePreferencesOrder) {
  const model::InstalledApp by_installer{std::nullopt, "Photo", "{A}", model::InstallOrigin::WindowsInstaller};
  const model::InstalledApp by_launcher{std::nullopt, "C:\\Photo", std::nullopt, model::InstallOrigin::Launcher};
  model::Record user_record;
  model::Record root_record;
  root_record.needs_root = true;
  struct Case {
    std::optional<model::InstalledApp> installed;
    std::optional<model::Record> record;
    std::vector<K> preferred;
    std::vector<K> kinds;
  };
  // Without an install, preferences are filtered to MSI with order and repeats kept: zip, MSI,
  // deb, MSI gives MSI twice. If nothing is left, as with deb and zip, a single MSI is the
  // fallback. An app from the Windows Installer, or one from the launcher with a user-level
  // record, gets a single MSI whatever is preferred. A root record or a missing one leaves the
  // preferences in force.
  const std::vector<Case> cases = {
      {std::nullopt, std::nullopt, {}, {K::Msi}},
      {std::nullopt, std::nullopt, {K::Msi, K::Msi}, {K::Msi, K::Msi}},
      {std::nullopt, std::nullopt, {K::Deb, K::PortableZip}, {K::Msi}},
      {std::nullopt, std::nullopt, {K::PortableZip, K::Msi, K::Deb, K::Msi}, {K::Msi, K::Msi}},
      {by_installer, std::nullopt, {K::Msi, K::Msi}, {K::Msi}},
      {by_launcher, user_record, {K::Msi, K::Msi}, {K::Msi}},
      {by_launcher, root_record, {K::Msi, K::Msi}, {K::Msi, K::Msi}},
      {by_launcher, std::nullopt, {K::Msi, K::Msi}, {K::Msi, K::Msi}},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(install_kinds(cases[i].installed, cases[i].record, cases[i].preferred), cases[i].kinds) << i;
  }
}

model::Asset asset(std::string name, std::uint64_t size = 10) {
  return model::Asset{name, size, "https://example.test/" + name, std::nullopt};
}

class DownloadStateTest : public ProfileStateTest {
 protected:
  void SetUp() override {
    ProfileStateTest::SetUp();
    ASSERT_TRUE(model::set_base_profile(profile_without_catalogs()));
    release.tag = "v1.4.0";
    // The MSI alone has size 5, so the sizes expected below can't come from another asset.
    release.assets = {asset("photo-1.4.0-macos-arm64.dmg"), asset("photo-1.4.0-windows-x64.msi", 5),
                      asset("photo-1.4.0-windows-x64.zip")};
  }
  // Taking the events empties the queue, so each call returns only what its own report added.
  std::vector<BackendEvent> report(const ChannelBuildLookup& channel = {}) {
    report_download_state(*model::active_profile(), app, *state, dirs, host, std::vector<K>{}, channel);
    return state->events.take();
  }
  void remember_release() {
    state->releases.with([&](auto& map) { map["photo"] = release; });
  }

  model::ProfileApp app = install_test_app("photo", "Photo");
  model::Release release;
  model::HostPlatform host{model::HostOs::Windows, model::HostArch::X64};
  std::shared_ptr<BackendState> state = std::make_shared<BackendState>(
      std::make_shared<const EventQueue::Repaint>([] {}), model::Manifest{}, FeedThrottle{});
  testsupport::TempDir dir;
  // Built from `dir`, so it has to stay declared after it.
  UserDirs dirs = dirs_under(dir.path());
};

TEST_F(DownloadStateTest, ChoosesTheReleaseAssetForThisComputer) {
  // The zip is preferred and the release has one for Windows, yet the MSI is chosen. For Linux no
  // asset fits, so there is no build.
  const std::optional<InstallBuild> build = resolve_install_build(
      *model::active_profile(), app, release, host, std::vector<K>{K::PortableZip}, std::nullopt, std::nullopt, {});
  ASSERT_TRUE(build);
  EXPECT_EQ(build->asset.name, "photo-1.4.0-windows-x64.msi");
  EXPECT_EQ(build->kind, K::Msi);
  EXPECT_FALSE(resolve_install_build(*model::active_profile(), app, release,
                                     {model::HostOs::Linux, model::HostArch::X64}, {}, std::nullopt, std::nullopt, {}));
}

TEST_F(DownloadStateTest, CatalogModeTakesTheChannelsBuild) {
  testsupport::reset_profile_state();  // the built-in profile is in catalog mode
  // Version 2.0.0 is absent from the release, so getting this build back proves it came from the
  // lookup. With an empty lookup the release's own MSI isn't used as a fallback.
  const InstallBuild channel_build{asset("photo-2.0.0-windows-x64.msi"), K::Msi};
  const ChannelBuildLookup lookup = [&](std::string_view id, const model::Release& r) -> std::optional<InstallBuild> {
    EXPECT_EQ(id, "photo");
    EXPECT_EQ(r.tag, "v1.4.0");
    return channel_build;
  };
  EXPECT_EQ(resolve_install_build(*model::active_profile(), app, release, host, {}, std::nullopt, std::nullopt, lookup),
            channel_build);
  EXPECT_EQ(resolve_install_build(*model::active_profile(), app, release, host, {}, std::nullopt, std::nullopt, {}),
            std::nullopt);
}

TEST_F(DownloadStateTest, ReportsThePartialAndTheFinishedDownload) {
  // Relies on each report giving exactly two events, the partial download first and the readiness
  // second.
  const auto events_of = [](const std::vector<BackendEvent>& events) {
    EXPECT_EQ(events.size(), 2u);
    const auto& partial = std::get<event::PartialDownload>(events.at(0));
    const auto& ready = std::get<event::DownloadReady>(events.at(1));
    EXPECT_EQ(partial.app_id, "photo");
    EXPECT_EQ(ready.app_id, "photo");
    return std::pair{partial.partial, ready.ready};
  };
  EXPECT_EQ(events_of(report()), std::pair(std::optional<event::PartialSize>(), false));  // no release yet

  remember_release();
  const fs::path kept = downloads_dir(dirs) / "photo-1.4.0-windows-x64.msi";
  EXPECT_EQ(expected_download(*model::active_profile(), app, *state, dirs, host, {}, {}),
            std::pair(kept, std::uint64_t{5}));
  EXPECT_EQ(events_of(report()), std::pair(std::optional<event::PartialSize>(), false));

  fs::create_directories(kept.parent_path());
  // The partial file's name is derived from the final path and the expected size. Its three bytes
  // are reported as 3 of 5.
  test_files::write_file(kept.parent_path(), partial_path(kept, 5).filename().string(), "abc");
  EXPECT_EQ(events_of(report()), std::pair(std::optional(event::PartialSize{3, 5}), false));

  // Readiness goes by size: four bytes aren't enough, while any five are, since this text is no
  // real installer.
  test_files::write_file(kept.parent_path(), kept.filename().string(), "1234");
  EXPECT_FALSE(events_of(report()).second);  // one byte short
  test_files::write_file(kept.parent_path(), kept.filename().string(), "12345");
  EXPECT_TRUE(events_of(report()).second);
  fs::remove(kept);
  // A folder can exist under the right name, so existence alone must not count as a finished
  // download.
  fs::create_directory(kept);
  EXPECT_FALSE(events_of(report()).second);  // a folder of that name

  EXPECT_FALSE(expected_download(*model::active_profile(), app, *state, dirs,
                                 {model::HostOs::Unsupported, model::HostArch::X64}, {}, {}));
}

TEST_F(DownloadStateTest, AnUnsafeFileNameNeverBecomesADownloadPath) {
  // Catalog mode lets the lookup supply the file name directly, so each bad name reaches the path
  // check.
  testsupport::reset_profile_state();
  remember_release();
  // Covers a leading dot, both kinds of separator and an empty name. Each yields no path and a
  // report that isn't ready.
  for (const char* name : {".photo.msi", "sub/photo.msi", "..\\photo.msi", ""}) {
    const ChannelBuildLookup lookup = [&](std::string_view, const model::Release&) {
      return std::optional(InstallBuild{asset(name), K::Msi});
    };
    EXPECT_FALSE(expected_download(*model::active_profile(), app, *state, dirs, host, {}, lookup)) << name;
    EXPECT_FALSE(std::get<event::DownloadReady>(report(lookup).at(1)).ready);
  }
}

}  // namespace
}  // namespace tolvane::native
