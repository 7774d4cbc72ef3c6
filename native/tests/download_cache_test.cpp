/*
 * Checks which files the download cache listing reports and which folder paths it accepts, using
 * real files and links in a temporary folder. The path check and the listing must agree: a folder
 * that doesn't exist yet passes as empty, while a link or a plain file anywhere on the tested path
 * gives the same error text.
 */
#include "native/screenshots/download_cache.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "test_files.h"
#include "testsupport/temp_dir.h"

namespace tolvane::native {
namespace {

namespace fs = std::filesystem;
constexpr std::string_view kNotReal = "The download cache must be a real directory, not a link.";

// False means the system wouldn't make the link, for instance for lack of rights; callers then
// skip or go on without it. Windows treats file and folder links as different kinds, hence the
// flag.
bool make_link(const fs::path& target, const fs::path& link, bool directory) {
  std::error_code ec;
  if (directory) {
    fs::create_directory_symlink(target, link, ec);
  } else {
    fs::create_symlink(target, link, ec);
  }
  return !ec;
}

TEST(DownloadCache, ListsOnlyPlainFiles) {
  testsupport::TempDir dir;
  const fs::path cache = dir / "downloads";
  fs::create_directories(cache / "sub");
  test_files::write_file(cache, "a.msi", "12345");
  test_files::write_file(cache, "b.zip", "");
  test_files::write_file(cache / "sub", "inner.msi", "xxxxxxxx");
  // Where links cannot be made the listing is still checked without them.
  (void)(make_link(cache / "a.msi", cache / "link.msi", false) && make_link(cache / "sub", cache / "dirlink", true));

  Result<std::vector<CacheFileEntry>> listed = inspect_download_cache(cache);
  ASSERT_TRUE(listed.ok()) << listed.error();
  std::vector<CacheFileEntry> files = *listed;
  // Directory iteration has no set order, so the entries are sorted before comparing.
  std::sort(files.begin(), files.end(), [](const auto& x, const auto& y) { return x.path < y.path; });
  // An empty file is still an entry, with size 0. Neither the subfolder, its content nor the links
  // may appear.
  EXPECT_EQ(files, (std::vector<CacheFileEntry>{{cache / "a.msi", 5}, {cache / "b.zip", 0}}));
}

TEST(DownloadCache, MissingFoldersPassAndLinksDoNot) {
  testsupport::TempDir dir;
  EXPECT_TRUE(check_cache_dir(dir / "not" / "yet").ok());
  Result<std::vector<CacheFileEntry>> missing = inspect_download_cache(dir / "not" / "yet");
  ASSERT_TRUE(missing.ok()) << missing.error();
  EXPECT_TRUE(missing->empty());

  test_files::write_file(dir.path(), "file", "x");
  EXPECT_EQ(check_cache_dir(dir / "file").error(), kNotReal);
  // The parents are checked too: nothing exists at this path, yet it fails because its parent is a
  // plain file.
  EXPECT_EQ(check_cache_dir(dir / "file" / "below").error(), kNotReal);

  fs::create_directories(dir / "real" / "downloads");
  if (!make_link(dir / "real", dir / "linked", true)) GTEST_SKIP() << "no symbolic links here";
  // Here the last folder is real and only its parent is a link, so a check of the last part alone
  // would miss it.
  EXPECT_EQ(check_cache_dir(dir / "linked" / "downloads").error(), kNotReal);
  EXPECT_EQ(inspect_download_cache(dir / "linked" / "downloads").error(), kNotReal);
  EXPECT_EQ(check_cache_dir(dir / "linked").error(), kNotReal);
  EXPECT_TRUE(check_cache_dir(dir / "real" / "downloads").ok());
}

}  // namespace
}  // namespace tolvane::native
