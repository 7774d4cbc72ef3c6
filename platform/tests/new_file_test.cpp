/*
 * Checks that create_new_file makes an empty file only where the name is still free. The result
 * tells a new file (Created) from a name already taken (Exists), and both count as success; an
 * error is left for cases such as a missing parent folder.
 */
#include "platform/new_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "test_helpers.h"

namespace tolvane::platform {
namespace {

std::string read_all(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(NewFile, MadeOnlyWhereNothingOfThatNameExists) {
  test::TempFolder dir;
  const std::filesystem::path file = dir.path() / "fresh.log";
  Result<NewFile> first = create_new_file(file);
  ASSERT_TRUE(first) << first.error();
  EXPECT_EQ(*first, NewFile::Created);
  EXPECT_TRUE(std::filesystem::is_regular_file(file));
  EXPECT_EQ(std::filesystem::file_size(file), 0u);

  // Puts content in the file, so that a second call that emptied it would show.
  std::ofstream(file, std::ios::binary) << "kept";
  Result<NewFile> again = create_new_file(file);
  ASSERT_TRUE(again) << again.error();
  EXPECT_EQ(*again, NewFile::Exists);
  EXPECT_EQ(read_all(file), "kept");

  std::filesystem::create_directory(dir.path() / "folder");
  Result<NewFile> folder = create_new_file(dir.path() / "folder");
  // A folder of that name is no place for the file: either it counts as existing or it fails.
  EXPECT_TRUE(!folder || *folder == NewFile::Exists);
  // The parent folder isn't made along the way.
  EXPECT_FALSE(create_new_file(dir.path() / "missing" / "file.log"));
}

#ifndef _WIN32
TEST(NewFile, ALinkIsNeverFollowed) {
  test::TempFolder dir;
  const std::filesystem::path target = dir.path() / "elsewhere";
  // The link points to nothing yet. An open that followed it would create "elsewhere", which the
  // last check would find.
  std::filesystem::create_symlink(target, dir.path() / "link.log");
  Result<NewFile> made = create_new_file(dir.path() / "link.log");
  ASSERT_TRUE(made) << made.error();
  EXPECT_EQ(*made, NewFile::Exists);
  EXPECT_FALSE(std::filesystem::exists(target));
}
#endif

}  // namespace
}  // namespace tolvane::platform
