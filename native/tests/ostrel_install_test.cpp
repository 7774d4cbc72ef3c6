/*
 * Checks who may download the Ostrel installer, what the downloaded file must pass before it runs,
 * and how installer and uninstaller runs end. Most tests use FakeChannel, whose slot offers the
 * asset from installer(); a case then alters the slot, the request or the disk and expects one
 * exact error text. OstrelSlotChecks repeats the main checks against the process-wide slot, which
 * it empties again after each test. The last tests start a real helper program, so they need it
 * built beside this one.
 */
#include "native/install/ostrel_install.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "feed/pendry_catalog.h"
#include "native/backend/backend.h"
#include "native/kes_channel/download_authorization.h"
#include "native/kes_channel/ostrel_channel.h"
#include "native/runtime/clock.h"
#include "platform/known_folders.h"
#include "test_files.h"
#include "testsupport/channel_snapshots.h"
#include "testsupport/temp_dir.h"

namespace tolvane::native {
namespace {

namespace fs = std::filesystem;
using test_files::sha256_hex;
using test_files::write_file;

constexpr std::uint64_t kMiB = 1048576;
constexpr std::string_view kNoSpace = "Not enough disk space / مساحة القرص غير كافية";
// Has two uses: the fake channel hands it in as the stale reason and expects it back unchanged,
// while the process-wide slot has to produce the same text by itself from an expired index.
constexpr std::string_view kExpired =
    "The download index has expired. Refresh it before installing or updating. / "
    "انتهت صلاحية فهرس التنزيلات. حدّثه قبل التثبيت أو التحديث.";

// 20 bytes, and therefore the default size in installer(). A file written with this text matches
// both the size and the digest of the asset.
const std::string kContent = "the Ostrel installer";

// The digest is that of kContent whatever size is passed, so an asset with another size suits the
// space arithmetic and the slot comparison, but no real file would match it.
model::Asset installer(std::uint64_t size = kContent.size()) {
  return model::Asset{"ostrel-setup-1.5.0.exe", size, "https://download.pendry.org/ostrel/ostrel-setup-1.5.0.exe",
                      sha256_hex(kContent)};
}

// A channel slot, a repository answer and a disk that the test sets.
struct FakeChannel {
  // The defaults allow the download: the slot holds the very asset that installer() returns, there
  // is no stale reason, and 100 MiB are free where 20 bytes need 1.
  OstrelChannelView::Slot slot{true, installer(), std::nullopt};
  std::optional<std::string> blocked;
  std::optional<std::uint64_t> free_mib = 100;
  fs::path measured;

  // The functions read the members through `this` when they are called. A test can therefore
  // change the slot after the view was made, even in the middle of an install, but the FakeChannel
  // must outlive the view.
  OstrelChannelView view() {
    OstrelChannelView v;
    v.slot = [this] { return slot; };
    v.block_reason = [this](std::string_view id) {
      EXPECT_EQ(id, "ostrel");
      return blocked ? Result<void>(make_error(*blocked)) : Result<void>();
    };
    v.free_mib = [this](const fs::path& folder) {
      measured = folder;
      return free_mib;
    };
    return v;
  }
};

TEST(OstrelInstall, NeededSpaceInWholeMiB) {
  // Sizes round up to the next whole MiB: 1048576 bytes need 1, one byte more needs 2, and an
  // empty file needs 0.
  const std::pair<std::uint64_t, std::uint64_t> cases[] = {{0, 0}, {1, 1}, {kMiB, 1}, {kMiB + 1, 2}, {5 * kMiB, 5}};
  for (const auto& [size, mib] : cases) EXPECT_EQ(ostrel_needed_mib(installer(size)), mib) << size;
}

TEST(OstrelInstall, DownloadIsAllowedOnlyForTheFreshChannelsExactInstaller) {
  struct Case {
    std::string what;
    std::function<void(FakeChannel&, model::Asset&)> change;
    std::string error;  // empty: allowed
  };
  // Each case starts from a fresh channel and a fresh request and changes only what it names, so
  // the expected error can be traced to that one change.
  const Case cases[] = {
      {"as published", [](FakeChannel&, model::Asset&) {}, ""},
      {"repository disabled", [](FakeChannel& c, model::Asset&) { c.blocked = "Repository disabled"; },
       "Repository disabled"},
      {"empty slot", [](FakeChannel& c, model::Asset&) { c.slot = {}; }, "Ostrel channel unavailable"},
      {"stale", [](FakeChannel& c, model::Asset&) { c.slot.stale_reason = std::string(kExpired); },
       std::string(kExpired)},
      {"no installer", [](FakeChannel& c, model::Asset&) { c.slot.asset.reset(); }, "Ostrel download not authorized"},
      {"other address", [](FakeChannel&, model::Asset& a) { a.url += "?x"; }, "Ostrel download not authorized"},
      {"upper-case digest",
       [](FakeChannel&, model::Asset& a) {
         // Only the request is changed; the slot keeps its lower-case digest. The comparison is by
         // exact text, so the same digest in other letters is refused.
         for (char& ch : *a.sha256) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
       },
       "Ostrel download not authorized"},
      {"no digest", [](FakeChannel&, model::Asset& a) { a.sha256.reset(); }, "Ostrel download not authorized"},
      {"exactly the free space",
       [](FakeChannel& c, model::Asset& a) {
         // Size is set on both sides so that the request still matches the slot and the disk alone
         // decides. Here 3 MiB are needed and 3 are free, which is enough.
         a.size = c.slot.asset->size = 3 * kMiB;
         c.free_mib = 3;
       },
       ""},
      {"one byte more",
       [](FakeChannel& c, model::Asset& a) {
         // 3145729 bytes round up to 4 MiB, one more than is free.
         a.size = c.slot.asset->size = 3 * kMiB + 1;
         c.free_mib = 3;
       },
       std::string(kNoSpace)},
      {"free space unknown",
       [](FakeChannel& c, model::Asset& a) {
         // 300 MiB would not fit the default of 100, yet with no figure at all the check lets the
         // download go on instead of refusing it.
         a.size = c.slot.asset->size = 300 * kMiB;
         c.free_mib.reset();
       },
       ""},
  };
  for (const Case& c : cases) {
    FakeChannel channel;
    model::Asset asked = installer();
    c.change(channel, asked);
    // The folder doesn't have to exist, because the view answers for the disk.
    const Result<void> allowed = resolve_ostrel_download(asked, "/downloads", channel.view());
    if (c.error.empty()) {
      EXPECT_TRUE(allowed) << c.what << ": " << allowed.error();
    } else {
      EXPECT_EQ(allowed.error(), c.error) << c.what;
    }
  }
}

// An expired index still tells which build is the published one, so the match holds while the
// download is refused. Another file name breaks the match even with the same address and digest,
// and an empty slot matches nothing.
TEST(OstrelInstall, BuildMatchesIgnoresFreshness) {
  FakeChannel channel;
  channel.slot.stale_reason = std::string(kExpired);
  EXPECT_TRUE(ostrel_build_matches(installer(), channel.view()));
  EXPECT_EQ(resolve_ostrel_download(installer(), "/downloads", channel.view()).error(), kExpired);
  model::Asset other = installer();
  other.name = "ostrel-setup-1.4.0.exe";
  EXPECT_FALSE(ostrel_build_matches(other, channel.view()));
  channel.slot = {};
  EXPECT_FALSE(ostrel_build_matches(installer(), channel.view()));
}

TEST(OstrelInstall, DownloadedFileIsCheckedBySizeThenContent) {
  testsupport::TempDir dir;
  FakeChannel channel;
  const fs::path good = write_file(dir.path(), "good.exe", kContent);
  EXPECT_TRUE(verify_ostrel_installer(installer(), good, channel.view()));
  EXPECT_EQ(channel.measured, dir.path());  // the disk check looks at the file's own folder

  std::string tampered = kContent;
  // Changes one letter and keeps the length at 20 bytes, so the file passes the size check and
  // fails on its digest.
  tampered[0] = 'T';
  const fs::path bad = write_file(dir.path(), "bad.exe", tampered);
  EXPECT_EQ(verify_ostrel_installer(installer(), bad, channel.view()).error(),
            "The downloaded file failed its integrity check. Installation was refused. / "
            "تعذّر التحقق من سلامة الملف المنزّل. أُلغي التثبيت.");

  // 19 bytes instead of 20. Its digest is wrong too, so the size message shows which check comes
  // first.
  const fs::path short_file = write_file(dir.path(), "short.exe", kContent.substr(1));
  EXPECT_EQ(verify_ostrel_installer(installer(), short_file, channel.view()).error(), "Ostrel installer size mismatch");
  EXPECT_EQ(verify_ostrel_installer(installer(), dir.path() / "missing.exe", channel.view()).error(),
            "Cannot inspect Ostrel installer");

  model::Asset unsummed = installer();
  unsummed.sha256.reset();
  // The slot loses its digest as well; otherwise the two assets would differ and the missing
  // checksum would not be what gets reported.
  channel.slot.asset = unsummed;
  EXPECT_EQ(verify_ostrel_installer(unsummed, good, channel.view()).error(), "Missing Ostrel checksum");

  // A refresh that failed after the download empties the slot: the verified file is refused.
  channel.slot = {};
  EXPECT_EQ(verify_ostrel_installer(installer(), good, channel.view()).error(), "Ostrel channel unavailable");
}

TEST(OstrelInstall, InstallChecksDownloadsChecksAgainAndRuns) {
  testsupport::TempDir dir;
  FakeChannel channel;
  model::Release release;
  release.tag = "1.5.0";
  release.assets = {installer()};
  std::vector<std::string> steps;
  InstallEnv env;
  env.control = std::make_shared<JobControl>(kJobRun);
  // Only the Installing stage is recorded, which places it between the download and the run in the
  // list of steps.
  env.progress = [&](const DownloadProgress& p) {
    if (p.stage == ProgressStage::Installing) steps.push_back("installing");
  };
  std::function<void()> after_download;
  const OstrelDownload download = [&](const std::vector<model::Asset>& assets, const model::Asset& asset,
                                      const InstallEnv&) -> Result<fs::path> {
    EXPECT_EQ(assets, release.assets);
    steps.push_back("download " + asset.name);
    if (after_download) after_download();
    return write_file(dir.path(), asset.name, kContent);
  };
  const auto run = [&](const fs::path& file) -> Result<void> {
    steps.push_back("run " + file.filename().string());
    return {};
  };

  const auto build = [](model::Asset a) { return a; };
  ASSERT_TRUE(install_ostrel(release, build(installer()), dir.path(), env, download, channel.view(), run));
  EXPECT_EQ(steps,
            (std::vector<std::string>{"download ostrel-setup-1.5.0.exe", "installing", "run ostrel-setup-1.5.0.exe"}));

  // Not authorised: nothing is downloaded.
  steps.clear();
  model::Asset other = installer();
  other.url += "?old";
  EXPECT_EQ(install_ostrel(release, build(other), dir.path(), env, download, channel.view(), run).error(),
            "Ostrel download not authorized");
  EXPECT_TRUE(steps.empty());

  // A refresh that fails while the file downloads leaves the slot empty: the installer never runs.
  after_download = [&] { channel.slot = {}; };
  EXPECT_EQ(install_ostrel(release, build(installer()), dir.path(), env, download, channel.view(), run).error(),
            "Ostrel channel unavailable");
  // "installing" is missing as well as the run: the second check comes before that stage is
  // announced.
  EXPECT_EQ(steps, (std::vector<std::string>{"download ostrel-setup-1.5.0.exe"}));
}

// The checks as the launcher runs them: against the process-wide Ostrel slot.
class OstrelSlotChecks : public ::testing::Test {
 protected:
  // The slot belongs to the whole process, so a channel left in it would reach later tests. The
  // test below counts on finding it empty at its start.
  void TearDown() override { testsupport::store_ostrel_channel(ostrel_channel(), std::nullopt); }

  // `expires` is in seconds from now: 3600 gives an index good for another hour, -1 one that ran
  // out a second ago. The start stays 10 seconds back, so it lies before the end in both cases.
  static feed::OstrelChannel channel(std::int64_t expires) {
    feed::OstrelInstaller entry;
    entry.product = "ostrel";
    entry.platform = "windows-x64";
    entry.version = "1.5.0";
    entry.kind = "exe";
    entry.url = installer().url;
    entry.size = installer().size;
    entry.sha256 = *installer().sha256;
    for (char& c : entry.sha256) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const auto now = static_cast<std::int64_t>(unix_now());
    return feed::OstrelChannel{entry, "1.5.0", now - 10, now + expires, feed::IndexTrust::Verified};
  }
};

TEST_F(OstrelSlotChecks, FreshExpiredAndEmptySlot) {
  testsupport::TempDir dir;
  EXPECT_EQ(resolve_ostrel_download(installer(), dir.path()).error(), "Ostrel channel unavailable");

  // The slot's digest is upper case; its asset carries it in lower case, as the installer does.
  testsupport::store_ostrel_channel(ostrel_channel(), channel(3600));
  EXPECT_TRUE(resolve_ostrel_download(installer(), dir.path()));
  const fs::path file = write_file(dir.path(), "ostrel-setup-1.5.0.exe", kContent);
  EXPECT_TRUE(verify_ostrel_installer(installer(), file));
  // The same two checks in the form the installer takes them, where no text means that the check
  // passed.
  const OstrelInstallerChecks checks = system_ostrel_checks();
  EXPECT_FALSE(error_text(checks.resolve_download(installer(), dir.path())));
  EXPECT_FALSE(error_text(checks.verify_installer(installer(), file)));

  // The asset and the file are the ones just accepted; only the index's age differs, and it is
  // enough to refuse both the download and the finished file.
  testsupport::store_ostrel_channel(ostrel_channel(), channel(-1));
  EXPECT_EQ(resolve_ostrel_download(installer(), dir.path()).error(), kExpired);
  EXPECT_EQ(error_text(checks.verify_installer(installer(), file)), std::optional<std::string>(kExpired));
}

// The platform tests' helper program, which ends with 100 when it gets no arguments.
fs::path child_program() {
  // The helper is found from this program's own path: two levels up, then into the platform
  // folder. Moving either program in the build tree breaks this.
  const Result<fs::path> self = platform::executable_path();
  EXPECT_TRUE(self) << self.error();
  fs::path child = self->parent_path().parent_path() / "platform" / "platform_test_child";
  if (self->extension() == ".exe") child += ".exe";
  return child;
}

TEST(OstrelInstall, InstallerRunsEndWithItsExitCode) {
  // The helper does start, and its exit code 100 counts as an install that did not complete. A
  // file that isn't there gives the other message, since nothing was started.
  EXPECT_EQ(run_ostrel_installer(child_program()).error(), "Ostrel installer did not complete");
  testsupport::TempDir dir;
  EXPECT_EQ(run_ostrel_installer(dir.path() / "no-such-installer.exe").error(), "Could not start Ostrel installer");
}

TEST(OstrelInstall, UninstallerMustBeAFileInTheInstallFolder) {
  testsupport::TempDir dir;
  const fs::path exe = write_file(dir.path(), "ostrel-app.exe", "app");
  const auto location = [](const fs::path& p) {
    // Takes the path as UTF-8 bytes, so the location text doesn't depend on the platform's narrow
    // encoding.
    const std::u8string text = p.u8string();
    model::InstalledApp installed;
    installed.location = std::string(text.begin(), text.end());
    installed.origin = model::InstallOrigin::WindowsInstaller;
    return installed;
  };
  // A bare file name has no parent folder in which to look for the uninstaller.
  EXPECT_EQ(uninstall_ostrel(location("ostrel-app.exe")).error(), "Ostrel installation folder unavailable");
  EXPECT_EQ(uninstall_ostrel(location(exe)).error(), "Ostrel uninstaller unavailable");
  // A folder with the right name must not pass for the uninstaller. It is removed again below, as
  // the helper is then copied to that same path.
  fs::create_directories(dir.path() / "uninstall.exe");
  EXPECT_EQ(uninstall_ostrel(location(exe)).error(), "Ostrel uninstaller unavailable");
  fs::remove(dir.path() / "uninstall.exe");
  fs::copy_file(child_program(), dir.path() / "uninstall.exe");
  EXPECT_EQ(uninstall_ostrel(location(exe)).error(), "Ostrel installer did not complete");  // it ends with 100
}

}  // namespace
}  // namespace tolvane::native
