/*
 * Checks where the store puts its folders, and how its files behave when a replace fails, when
 * many threads write at once or when cached bytes are unusable. Folder choice is driven through a
 * FolderLookup of two callbacks, so a test can name the program's path and the local data folder,
 * or make either fail, without touching the real ones. A portable.txt file beside the program
 * moves both roots into TolvaneData there; otherwise both are the Tolvane folder in the local one.
 * The file tests write through write_atomic and read back with a plain stream.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "native/store/store.h"
#include "testsupport/temp_dir.h"

namespace tolvane::native {
namespace {

namespace fs = std::filesystem;

// Binary, so that bytes compare exactly. A missing file also gives "", which is why the threaded
// test first asserts that the result is not empty.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The stream is a temporary, so the file is flushed and closed by the end of the statement and can
// be read on the next line.
void write_file(const fs::path& path, std::string_view bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// Passing nullopt makes that lookup fail with an error. The callbacks capture copies, so the
// result can outlive the arguments.
FolderLookup lookup(std::optional<fs::path> executable, std::optional<fs::path> local) {
  FolderLookup folders;
  folders.executable = [executable]() -> Result<fs::path> {
    if (!executable) return make_error("no program path");
    return *executable;
  };
  folders.local_app_data = [local]() -> Result<fs::path> {
    if (!local) return make_error("no folder");
    return *local;
  };
  return folders;
}

class UserStore : public ::testing::Test {
 protected:
  // Declared first because the paths below are built from it. The program file itself is never
  // created; only its folder is, in SetUp.
  testsupport::TempDir temp;
  fs::path program_folder = temp / "program";
  fs::path program = program_folder / "tolvane.exe";
  fs::path local = temp / "local";

  void SetUp() override { fs::create_directories(program_folder); }
};

TEST_F(UserStore, NormalModeKeepsBothRootsInOneFolder) {
  Result<UserDirs> dirs = user_dirs(lookup(program, local));
  ASSERT_TRUE(dirs) << dirs.error();
  // Data and cache are the same folder in this mode, so the files of both kinds below share one
  // parent and need different names.
  EXPECT_EQ(*dirs, (UserDirs{local / "Tolvane", local / "Tolvane", false}));
  EXPECT_EQ(manifest_file(*dirs).parent_path(), release_cache_file(*dirs).parent_path());
  EXPECT_EQ(manifest_file(*dirs), local / "Tolvane" / "installed.json");
  EXPECT_EQ(logs_dir(*dirs), local / "Tolvane" / "logs");
  EXPECT_EQ(feed_throttle_file(*dirs), local / "Tolvane" / "feed-throttle.json");
  EXPECT_EQ(downloads_dir(*dirs), local / "Tolvane" / "downloads");
  EXPECT_EQ(screenshot_file(*dirs, "photo", "main"), local / "Tolvane" / "screenshots" / "photo" / "main.jpg");
}

TEST_F(UserStore, PortableModeNeedsAFileBesideTheProgram) {
  // A folder of that name does not count; an empty file does; a link is followed.
  fs::create_directory(program_folder / "portable.txt");
  EXPECT_EQ(portable_data_dir(lookup(program, local)), std::nullopt);
  EXPECT_EQ(user_dirs(lookup(program, local))->data, local / "Tolvane");

  fs::remove(program_folder / "portable.txt");
  write_file(program_folder / "portable.txt", "");
  EXPECT_EQ(portable_data_dir(lookup(program, local)), program_folder / "TolvaneData");
  // The local folder lookup fails here on purpose: once portable mode is chosen, its result is not
  // needed.
  EXPECT_EQ(*user_dirs(lookup(program, std::nullopt)),
            (UserDirs{program_folder / "TolvaneData" / "data", program_folder / "TolvaneData" / "cache", false}));
  // Working out the paths creates nothing on disk.
  EXPECT_FALSE(fs::exists(program_folder / "TolvaneData"));

  // If the program's path is unknown, there is no place to look for the marker, so the answer is
  // "not portable" rather than an error.
  EXPECT_EQ(portable_data_dir(lookup(std::nullopt, local)), std::nullopt);
}

TEST_F(UserStore, PortableModeFollowsLinks) {
  fs::create_directory(temp / "elsewhere");
  std::error_code ec;
  // Creating links may need a privilege on Windows, so a failure here skips the test instead of
  // failing it.
  fs::create_directory_symlink(temp / "elsewhere", program_folder / "portable.txt", ec);
  if (ec) GTEST_SKIP() << "no symbolic links here: " << ec.message();
  // The link is judged by what it points to: a link to a folder counts no more than the folder
  // would, while the link to a file below does count.
  EXPECT_EQ(portable_data_dir(lookup(program, local)), std::nullopt);
  fs::remove(program_folder / "portable.txt");
  write_file(temp / "elsewhere" / "flag", "");
  fs::create_symlink(temp / "elsewhere" / "flag", program_folder / "portable.txt");
  EXPECT_EQ(portable_data_dir(lookup(program, local)), program_folder / "TolvaneData");
}

TEST_F(UserStore, WithoutALocalFolderTheErrorNamesIt) {
  EXPECT_EQ(user_dirs(lookup(program, std::nullopt)).error(), "no per-user data folder on this system");
  int calls = 0;
  FolderLookup second_fails = lookup(program, local);
  // The local folder is asked for twice, first for data and then for cache. Failing only the
  // second call shows that each has its own error message.
  second_fails.local_app_data = [&]() -> Result<fs::path> {
    if (++calls == 1) return local;
    return make_error("gone");
  };
  EXPECT_EQ(user_dirs(second_fails).error(), "no per-user cache folder on this system");
}

TEST_F(UserStore, DirsUnderAndTheTemporaryRoots) {
  EXPECT_EQ(dirs_under(temp.path()), (UserDirs{temp / "data", temp / "cache", false}));
  Result<UserDirs> fallback = temporary_dirs();
  ASSERT_TRUE(fallback) << fallback.error();
  // The exact folder is not fixed, so only its shape is checked: data and cache side by side in
  // one folder whose name starts with "tolvane".
  EXPECT_EQ(fallback->data.filename(), "data");
  EXPECT_EQ(fallback->cache.filename(), "cache");
  EXPECT_EQ(fallback->data.parent_path(), fallback->cache.parent_path());
  EXPECT_EQ(fallback->data.parent_path().filename().string().rfind("tolvane", 0), 0u);
}

TEST_F(UserStore, FilesReadBackByteExactly) {
  std::string bytes;
  // Each byte value occurs five times, 1280 bytes in all, so NUL, CR and LF are included and any
  // text-mode translation would change the result.
  for (int i = 0; i < 256 * 5; ++i) bytes += static_cast<char>(i % 256);
  bytes += "\r\n\n\0end";
  const fs::path target = temp / "deep" / "er" / "blob.bin";
  ASSERT_TRUE(write_atomic(target, bytes));
  EXPECT_EQ(read_file(target), bytes);
  ASSERT_TRUE(write_atomic(target, ""));
  EXPECT_EQ(read_file(target), "");
}

TEST_F(UserStore, AFailedReplaceLeavesTheOldFileIntact) {
  const fs::path target = temp / "installed.json";
  ASSERT_TRUE(write_atomic(target, "old records"));
  // Reports an error without moving anything, as a rename refused by the system would. The new
  // bytes are in the sibling by then and the target is untouched.
  const ReplaceFile failing = [](const fs::path&, const fs::path&) {
    return std::make_error_code(std::errc::io_error);
  };
  Result<void> result = write_atomic(target, "new records", failing);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(),
            "couldn't replace " + target.string() + " (" + std::make_error_code(std::errc::io_error).message() + ")");
  EXPECT_EQ(read_file(target), "old records");
  // The sibling is removed: nobody else would ever write to it again.
  EXPECT_EQ(std::distance(fs::directory_iterator(temp.path()), fs::directory_iterator()),
            2);  // program, installed.json
  // A failed replace does not block later ones: the same target can be written again with the
  // default replace step.
  ASSERT_TRUE(write_atomic(target, "n"));
  EXPECT_EQ(read_file(target), "n");
}

TEST_F(UserStore, ATargetEndingInTmpIsNotTruncatedInPlace) {
  // If the sibling's name were only the target's with its extension changed to .tmp, it would be
  // this very file, and opening it for writing would destroy the old bytes before the replace.
  const fs::path target = temp / "notes.tmp";
  ASSERT_TRUE(write_atomic(target, "first"));
  const ReplaceFile failing = [](const fs::path&, const fs::path&) {
    return std::make_error_code(std::errc::io_error);
  };
  EXPECT_FALSE(write_atomic(target, "second", failing));
  EXPECT_EQ(read_file(target), "first");
}

TEST_F(UserStore, WritersOfOneTargetNeverMix) {
  // Each writer's bytes are one repeated letter; a mixed file would show two letters, or a
  // length that is no writer's.
  const fs::path target = temp / "feed.json";
  std::vector<std::thread> writers;
  for (int w = 0; w < 8; ++w) {
    writers.emplace_back([&, w] {
      // Length and letter both follow from `w`: writer 3 writes 203000 times 'd'. The lengths
      // differ so that a short write over a longer one would leave a visible tail.
      const std::string bytes(200000 + w * 1000, static_cast<char>('a' + w));
      for (int round = 0; round < 20; ++round) EXPECT_TRUE(write_atomic(target, bytes));
    });
  }
  // A name of the same stem writes beside them undisturbed.
  writers.emplace_back([&] {
    // "feed.txt" shares the stem "feed" with the other target, so the siblings of both differ only
    // in their random part.
    for (int round = 0; round < 20; ++round) EXPECT_TRUE(write_atomic(temp / "feed.txt", std::string(150000, 'z')));
  });
  for (std::thread& writer : writers) writer.join();
  const std::string result = read_file(target);
  ASSERT_FALSE(result.empty());
  // Which writer came last is not fixed, so it is worked out from the first letter: 'd' gives 3,
  // and the file must then be exactly 203000 times 'd'.
  const int w = result[0] - 'a';
  // These bounds come before the comparison because a stray first byte would otherwise give a
  // meaningless length to build the string from.
  ASSERT_GE(w, 0);
  ASSERT_LT(w, 8);
  EXPECT_EQ(result, std::string(200000 + w * 1000, result[0]));
  EXPECT_EQ(read_file(temp / "feed.txt"), std::string(150000, 'z'));
}

TEST_F(UserStore, CachedScreenshotsAreSmallJpegsOnly) {
  const std::string jpeg_start = "\xFF\xD8\xFF";
  struct Case {
    const char* name;
    std::string bytes;
    bool accepted;
  };
  // The size limit includes the three start bytes: 3 + 2097149 is exactly 2097152 and is accepted,
  // one more is not. The start bytes alone are enough, so the picture is not decoded.
  const Case cases[] = {
      {"exactly 2 MiB", jpeg_start + std::string(2097152 - 3, 'x'), true},
      {"one byte more", jpeg_start + std::string(2097152 - 2, 'x'), false},
      {"three bytes", jpeg_start, true},
      {"two bytes", "\xFF\xD8", false},
      {"empty", "", false},
      {"a PNG", "\x89PNG\r\n\x1A\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path path = temp / "main.jpg";
    write_file(path, c.bytes);
    const std::optional<std::string> read = read_cached_screenshot(path);
    EXPECT_EQ(read.has_value(), c.accepted);
    if (read) {
      EXPECT_EQ(*read, c.bytes);
    }
  }
  EXPECT_EQ(read_cached_screenshot(temp / "missing.jpg"), std::nullopt);
  // A folder in place of the file gives none, just like the missing file above.
  EXPECT_EQ(read_cached_screenshot(temp.path()), std::nullopt);
}

TEST_F(UserStore, CachedFeedIsNoneUnlessReadable) {
  // The function takes the folder and looks for feed.json in it; at this point there is none.
  EXPECT_EQ(load_cached_feed(temp.path()), std::nullopt);
  // 0xFF is not valid UTF-8.
  write_file(temp / "feed.json", "{\"apps\": \xFF}");
  EXPECT_EQ(load_cached_feed(temp.path()), std::nullopt);
  write_file(temp / "feed.json", "not json");
  EXPECT_EQ(load_cached_feed(temp.path()), std::nullopt);
  const std::string answer = R"({"release_info":{"apps":{"Notes":{}}}})";
  write_file(temp / "feed.json", answer);
  // Without this check, the comparison below would also hold if both sides were none.
  ASSERT_TRUE(model::parse_release_info_response(answer).has_value());
  EXPECT_EQ(load_cached_feed(temp.path()), model::parse_release_info_response(answer));
}

}  // namespace
}  // namespace tolvane::native
