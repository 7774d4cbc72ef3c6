/*
 * Checks the two steps of a durable save: writing a new file, then renaming it over its target.
 * The tests work on real files in a temporary folder of their own and compare contents as raw
 * bytes. Failures matter as much as successes: after a refusal, the target and the source must be
 * as they were. The last test sets a simulated disk fault on one folder, changes it and clears it
 * again.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "durable_file_testing.h"
#include "platform/durable_file.h"
#include "test_helpers.h"

namespace tolvane::platform {
namespace {

namespace fs = std::filesystem;

std::string read(const fs::path& path) {
  // Binary mode keeps Windows from turning \r\n into \n, which would hide a difference. A file
  // that can't be opened reads as an empty string.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(DurableFile, WritesANewFileByteExactlyAndNeverAnExistingOne) {
  test::TempFolder folder;
  std::string bytes(300'000, 'x');
  // The length 4 is needed because the literal starts with a zero byte: without it the string
  // would end there and nothing would be appended. The file thus holds 300,004 bytes, with a zero,
  // a line ending and a byte that is not UTF-8 at its end.
  bytes += std::string("\0\r\n\xFF", 4);
  const fs::path file = folder.path() / "new.tmp";
  ASSERT_TRUE(write_new_file(file, bytes));
  EXPECT_EQ(read(file), bytes);

  // Another writer's file of the same name is left as it is.
  const Result<void> again = write_new_file(file, "other");
  ASSERT_FALSE(again);
  EXPECT_FALSE(again.error().empty());
  EXPECT_EQ(read(file), bytes);

  ASSERT_TRUE(write_new_file(folder.path() / "empty.tmp", ""));
  EXPECT_TRUE(fs::is_regular_file(folder.path() / "empty.tmp"));
  EXPECT_EQ(fs::file_size(folder.path() / "empty.tmp"), 0u);

  // A missing parent folder is an error and isn't created on the way.
  EXPECT_FALSE(write_new_file(folder.path() / "missing" / "x.tmp", "x"));
  EXPECT_FALSE(fs::exists(folder.path() / "missing"));
}

TEST(DurableFile, RenameOverReplacesTheTargetInOneStep) {
  test::TempFolder folder;
  const fs::path target = folder.path() / "state.json";
  ASSERT_TRUE(write_new_file(target, "old"));
  ASSERT_TRUE(write_new_file(folder.path() / "a.tmp", "new"));
  ASSERT_TRUE(rename_over(folder.path() / "a.tmp", target));
  EXPECT_EQ(read(target), "new");
  EXPECT_FALSE(fs::exists(folder.path() / "a.tmp"));

  // Also where nothing was before.
  ASSERT_TRUE(write_new_file(folder.path() / "b.tmp", "first"));
  ASSERT_TRUE(rename_over(folder.path() / "b.tmp", folder.path() / "fresh.json"));
  EXPECT_EQ(read(folder.path() / "fresh.json"), "first");
}

TEST(DurableFile, RenameOverFailuresChangeNothing) {
  test::TempFolder folder;
  EXPECT_FALSE(rename_over(folder.path() / "absent.tmp", folder.path() / "state.json"));
  EXPECT_FALSE(fs::exists(folder.path() / "state.json"));

  // A folder in the target's place is not a file to replace.
  fs::create_directories(folder.path() / "state.json" / "inside");
  ASSERT_TRUE(write_new_file(folder.path() / "c.tmp", "new"));
  const Result<void> refused = rename_over(folder.path() / "c.tmp", folder.path() / "state.json");
  ASSERT_FALSE(refused);
  EXPECT_FALSE(refused.error().empty());
  EXPECT_TRUE(fs::is_directory(folder.path() / "state.json" / "inside"));
  // The refused rename must leave its source in place too, so the new contents aren't lost.
  EXPECT_EQ(read(folder.path() / "c.tmp"), "new");
}

// The failing disk that tests above the platform use: both writes under the folder fail with the
// system's text for the fault, nothing is left behind, other folders are untouched, and a
// healed folder takes writes again.
TEST(DurableFile, AFailingDiskRefusesBothWritesUnderItsFolderOnly) {
  test::TempFolder folder;
  const fs::path disk = folder.path() / "disk";
  fs::create_directories(disk / "deeper");
  ASSERT_TRUE(write_new_file(disk / "state.json", "old"));
  ASSERT_TRUE(write_new_file(disk / "a.tmp", "new"));

  // The fault is set on "disk" while the write goes to "disk/deeper", so it has to cover nested
  // folders as well.
  testing::set_disk_fault(disk, testing::DiskFault::Full);
  const Result<void> full = write_new_file(disk / "deeper" / "b.tmp", "x");
  ASSERT_FALSE(full);
  EXPECT_FALSE(full.error().empty());
  EXPECT_FALSE(fs::exists(disk / "deeper" / "b.tmp"));
  EXPECT_FALSE(rename_over(disk / "a.tmp", disk / "state.json"));
  EXPECT_EQ(read(disk / "state.json"), "old");
  EXPECT_TRUE(write_new_file(folder.path() / "beside.tmp", "x")) << "a folder beside it is another disk";

  // This takes the place of the Full fault on the same folder. The rename can use a.tmp again
  // because the refused one above left it there.
  testing::set_disk_fault(disk, testing::DiskFault::Busy);
  const Result<void> busy = rename_over(disk / "a.tmp", disk / "state.json");
  ASSERT_FALSE(busy);
  EXPECT_FALSE(busy.error().empty());
  EXPECT_NE(busy.error(), full.error()) << "each fault gives the system's own text for it";

  // An empty optional clears the fault, and the same rename that was refused twice now goes
  // through.
  testing::set_disk_fault(disk, std::nullopt);
  ASSERT_TRUE(rename_over(disk / "a.tmp", disk / "state.json"));
  EXPECT_EQ(read(disk / "state.json"), "new");
}

}  // namespace
}  // namespace tolvane::platform
