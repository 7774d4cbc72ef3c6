#include "native/screenshots/download_cache_job.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "platform/path_text.h"
#include "test_files.h"
#include "testsupport/temp_dir.h"

namespace tolvane::native {
namespace {

namespace fs = std::filesystem;

// A fresh state with an empty manifest and a repaint callback that does nothing, as there is no
// window to redraw.
std::shared_ptr<BackendState> new_state() {
  return std::make_shared<BackendState>(std::make_shared<const EventQueue::Repaint>([] {}), model::Manifest{},
                                        FeedThrottle{});
}

// Runs one job and gives its one event.
event::DownloadCacheState run(const std::shared_ptr<BackendState>& state, const fs::path& folder,
                              DownloadCacheAction action, std::vector<fs::path>* started = nullptr) {
  // The opener records the folder instead of launching anything, so a test can see whether and
  // with what it was called. With a null `started` it just succeeds.
  DownloadCacheJob job{state, folder, action, [started](const fs::path& opened) -> Result<void> {
                         if (started) started->push_back(opened);
                         return {};
                       }};
  download_cache_job(job);
  // take() leaves the queue empty for the next run on the same state, which is why each run can
  // expect exactly one event.
  std::vector<BackendEvent> events = state->events.take();
  EXPECT_EQ(events.size(), 1u);
  // EXPECT_EQ above doesn't stop the function, and front() on an empty vector is undefined, so a
  // missing event gives a default one.
  if (events.empty()) return {};
  return std::get<event::DownloadCacheState>(events.front());
}

TEST(DownloadCacheJob, InspectMeasuresOnlyPlainFilesAndCreatesNothing) {
  testsupport::TempDir dir;
  const auto state = new_state();
  const fs::path folder = dir / "cache" / "downloads";
  event::DownloadCacheState missing = run(state, folder, DownloadCacheAction::Inspect);
  EXPECT_EQ(missing.folder, platform::path_text(folder));
  EXPECT_EQ(missing.error, std::nullopt);
  EXPECT_EQ(missing.total_bytes, 0u);
  EXPECT_FALSE(missing.downloads_running);
  // A missing folder counts as an empty cache, not as an error, and looking at it must not bring
  // it into being.
  EXPECT_FALSE(fs::exists(folder));

  fs::create_directories(folder / "sub");
  test_files::write_file(folder, "a.msi", std::string(1000, 'a'));
  test_files::write_file(folder, "b.msi.9.part", std::string(7, 'b'));
  test_files::write_file(folder / "sub", "c.msi", std::string(50, 'c'));
  // 1000 + 7 = 1007: partial files count, while the 50 bytes inside the subfolder don't.
  EXPECT_EQ(run(state, folder, DownloadCacheAction::Inspect).total_bytes, 1007u);
}

TEST(DownloadCacheJob, OpenCreatesTheFolderAndHandsItToTheFileManager) {
  testsupport::TempDir dir;
  const auto state = new_state();
  const fs::path folder = dir / "cache" / "downloads";
  std::vector<fs::path> started;
  const event::DownloadCacheState opened = run(state, folder, DownloadCacheAction::Open, &started);
  EXPECT_EQ(opened.error, std::nullopt);
  EXPECT_TRUE(fs::is_directory(folder));
  EXPECT_EQ(started, std::vector<fs::path>{folder});

  // Built by hand because run() has an opener that can't fail. The opener's error text must reach
  // the event unchanged.
  DownloadCacheJob failing{state, folder, DownloadCacheAction::Open,
                           [](const fs::path&) -> Result<void> { return make_error("couldn't start it (gone)"); }};
  download_cache_job(failing);
  std::vector<BackendEvent> events = state->events.take();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(std::get<event::DownloadCacheState>(events[0]).error, "couldn't start it (gone)");
}

TEST(DownloadCacheJob, ClearRemovesPlainFilesAndKeepsFolders) {
  testsupport::TempDir dir;
  const auto state = new_state();
  const fs::path folder = dir / "downloads";
  fs::create_directories(folder / "sub");
  test_files::write_file(folder, "a.msi", "aaaa");
  test_files::write_file(folder, "b.msi.10.part", "bb");
  test_files::write_file(folder / "sub", "c.msi", "cccccc");
  const event::DownloadCacheState cleared = run(state, folder, DownloadCacheAction::Clear);
  EXPECT_EQ(cleared.error, std::nullopt);
  EXPECT_EQ(cleared.total_bytes, 0u);
  EXPECT_FALSE(fs::exists(folder / "a.msi"));
  EXPECT_FALSE(fs::exists(folder / "b.msi.10.part"));
  // Clearing doesn't descend into folders, so the nested file survives, and the total of 0 above
  // doesn't include its six bytes.
  EXPECT_TRUE(fs::exists(folder / "sub" / "c.msi"));
}

TEST(DownloadCacheJob, ClearIsRefusedWhileAnyJobRuns) {
  testsupport::TempDir dir;
  const auto state = new_state();
  const fs::path folder = dir / "downloads";
  fs::create_directories(folder);
  test_files::write_file(folder, "a.msi", "aaaa");
  // One entry in the job table is enough to block clearing; its key has nothing to do with the
  // files in the folder.
  state->jobs.with([](auto& jobs) { jobs.emplace("photo", std::make_shared<JobControl>(kJobRun)); });
  const event::DownloadCacheState refused = run(state, folder, DownloadCacheAction::Clear);
  EXPECT_EQ(refused.error, "Downloads are active; cache clearing is unavailable.");
  EXPECT_TRUE(refused.downloads_running);
  // The refusal still measures the folder, so the event carries the real size of 4 bytes.
  EXPECT_EQ(refused.total_bytes, 4u);
  EXPECT_TRUE(fs::exists(folder / "a.msi"));
}

TEST(DownloadCacheJob, AFolderThatIsALinkIsRefusedForEveryAction) {
  testsupport::TempDir dir;
  fs::create_directories(dir / "real");
  test_files::write_file(dir / "real", "a.msi", "aaaa");
  std::error_code ec;
  fs::create_directory_symlink(dir / "real", dir / "downloads", ec);
  // Making links can need rights the test user lacks, so the test is skipped rather than failed.
  if (ec) GTEST_SKIP() << "no folder links here: " << ec.message();
  const auto state = new_state();
  for (DownloadCacheAction action :
       {DownloadCacheAction::Inspect, DownloadCacheAction::Open, DownloadCacheAction::Clear}) {
    std::vector<fs::path> started;
    const event::DownloadCacheState answer = run(state, dir / "downloads", action, &started);
    EXPECT_EQ(answer.error, "The download cache must be a real directory, not a link.") << static_cast<int>(action);
    // The link's target holds 4 bytes; a total of 0 shows the link wasn't followed even for
    // measuring.
    EXPECT_EQ(answer.total_bytes, 0u);
    EXPECT_TRUE(started.empty());
  }
  EXPECT_TRUE(fs::exists(dir / "real" / "a.msi"));
}

TEST(DownloadCacheJob, TotalsSaturateInsteadOfWrapping) {
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  const std::vector<CacheFileEntry> small{{"a", 1}, {"b", 2}};
  // Plain 64-bit addition would wrap here: kMax - 1 + 2 gives 0, and adding 5 gives 5. The total
  // has to stay at kMax once it gets there, whatever follows.
  const std::vector<CacheFileEntry> huge{{"a", kMax - 1}, {"b", 2}, {"c", 5}};
  // Reaches kMax exactly, with no overflow: the edge where the sum is still true.
  const std::vector<CacheFileEntry> exact{{"a", kMax - 1}, {"b", 1}};
  EXPECT_EQ(saturating_total(small), 3u);
  EXPECT_EQ(saturating_total(huge), kMax);
  EXPECT_EQ(saturating_total(exact), kMax);
  EXPECT_EQ(saturating_total({}), 0u);
}

}  // namespace
}  // namespace tolvane::native
