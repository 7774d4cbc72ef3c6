/*
 * Pins down the lifetime of a temporary folder object: the folder is there from construction, goes
 * with its contents at the end of the scope, and changes owner by move.
 */
#include "testsupport/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <utility>

namespace tolvane::testsupport {
namespace {

TEST(TempDir, IsNewAndEmptyAndRemovedWithEverythingInIt) {
  std::filesystem::path kept;
  {
    const TempDir dir;
    kept = dir.path();
    ASSERT_TRUE(std::filesystem::is_directory(kept));
    EXPECT_TRUE(std::filesystem::is_empty(kept));
    // Compared with a trailing separator on both sides: Windows gives the temporary folder with one.
    EXPECT_EQ(kept.parent_path() / "", std::filesystem::temp_directory_path() / "");

    std::filesystem::create_directories(dir / "downloads" / "nested");
    // The unnamed stream closes the file at the end of this statement, before the folder has to be
    // removed.
    std::ofstream(dir / "downloads" / "nested" / "setup.msi.10.part") << "0123456789";
    const TempDir other;
    EXPECT_NE(other.path(), kept);
  }
  EXPECT_FALSE(std::filesystem::exists(kept));
}

TEST(TempDir, MovedFolderIsRemovedOnceByItsLastOwner) {
  TempDir first;
  const std::filesystem::path path = first.path();
  TempDir second = std::move(first);
  EXPECT_TRUE(first.path().empty());
  EXPECT_EQ(second.path(), path);
  {
    TempDir third;
    const std::filesystem::path third_path = third.path();
    // third now owns the path, so the inner scope's end deletes it while the emptied first and
    // second are still alive.
    third = std::move(second);
    EXPECT_FALSE(std::filesystem::exists(third_path));  // what third held before is gone
    EXPECT_TRUE(std::filesystem::exists(path));
  }
  EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
}  // namespace tolvane::testsupport
