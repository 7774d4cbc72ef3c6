/*
 * Checks the per-user folder made inside the shared temporary folder, where other users could have
 * put something under the same name. Each test points TMPDIR at a fresh folder, prepares what
 * stands at the expected path and then calls private_temp_folder.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/private_folder.h"
#include "test_helpers.h"

namespace tolvane::platform {
namespace {

namespace fs = std::filesystem;

// lstat looks at a link itself and not at its target. The mask leaves only the permission bits for
// owner, group and others.
mode_t mode_of(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(lstat(path.c_str(), &info), 0);
  return info.st_mode & 0777;
}

class PrivateTempFolder : public ::testing::Test {
 protected:
  // Must stay the first member, because the two below are initialised from its path.
  test::TempFolder temp;
  test::ScopedEnv tmpdir{"TMPDIR", temp.path().string()};
  fs::path expected = temp.path() / ("tolvane-" + std::to_string(getuid()));
};

TEST_F(PrivateTempFolder, IsMadeForThisUserOnlyAndKeptFromRunToRun) {
  Result<fs::path> first = private_temp_folder("tolvane");
  ASSERT_TRUE(first) << first.error();
  EXPECT_EQ(*first, expected);
  EXPECT_EQ(mode_of(expected), 0700u);
  std::ofstream(expected / "kept") << "x";
  Result<fs::path> second = private_temp_folder("tolvane");
  ASSERT_TRUE(second) << second.error();
  EXPECT_TRUE(fs::exists(*second / "kept"));
}

TEST_F(PrivateTempFolder, AnOpenFolderOfThisUserIsNarrowed) {
  fs::create_directory(expected);
  // chmod isn't narrowed by the umask, as the mode of a newly made folder is, so the folder really
  // starts out open to everyone.
  chmod(expected.c_str(), 0777);
  ASSERT_TRUE(private_temp_folder("tolvane"));
  EXPECT_EQ(mode_of(expected), 0700u);
}

TEST_F(PrivateTempFolder, ALinkOrAFileOfThatNameIsRefused) {
  fs::create_directory(temp.path() / "elsewhere");
  fs::create_directory_symlink(temp.path() / "elsewhere", expected);
  Result<fs::path> linked = private_temp_folder("tolvane");
  ASSERT_FALSE(linked);
  EXPECT_EQ(linked.error(), expected.string() + " isn't a private folder of this user");
  // Removes the link and not the folder behind it, which frees the name for a plain file.
  fs::remove(expected);
  std::ofstream(expected) << "x";
  EXPECT_FALSE(private_temp_folder("tolvane"));
}

}  // namespace
}  // namespace tolvane::platform
