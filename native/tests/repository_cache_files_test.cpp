/*
 * Tests where cached repository files are placed, how they are read and parsed, and how they are
 * replaced on disk. The path tests work on names alone; the others use a temporary folder or plain
 * strings. Writing goes through a temporary sibling that takes the target's place, so several
 * tests count the folder's entries to see that none is left. The last test runs several writers
 * against one reader to show that a replacement appears whole.
 */
#include "native/kes_backend/repository_cache_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <set>
#include <thread>

#include "feed/digest.h"
#include "repository_fixture.h"
#include "test_files.h"
#include "testsupport/temp_dir.h"

namespace tolvane::native {
namespace {

namespace fs = std::filesystem;
using test_files::read_file;
using test_files::write_file;

// The digest covers the address, a line feed and the key, so a change to either leads to another
// folder. Upper and lower case count in the address: Repo.json and repo.json do not share a cache.
TEST(RepositoryCachePaths, DocumentFolderIsTheDigestOfAddressAndKey) {
  const fs::path root = "root";
  const fs::path path = repository_cache_path(root, "https://r.example/repo.json", "KEY=");
  EXPECT_EQ(path, root / "repositories" / feed::sha256_hex("https://r.example/repo.json\nKEY=") / "repository.json");
  EXPECT_NE(repository_cache_path(root, "https://r.example/repo.json", "OTHER="), path);
  EXPECT_NE(repository_cache_path(root, "https://r.example/Repo.json", "KEY="), path);
}

// Digest and extension are both lowered, so "A" repeated 64 times with a.PNG gives the same file
// as its lower-case form with a.png. The rest of the address does not enter the name.
TEST(RepositoryCachePaths, IconNameIsTheLowerCaseDigestAndTheKind) {
  const std::string upper(64, 'A');
  const std::string lower(64, 'a');
  const fs::path icons = fs::path("root") / "repositories" / "icons";
  struct Case {
    const char* url;
    const char* extension;
  };
  for (const Case& c : {Case{"https://r.example/a.png", ".png"}, Case{"https://r.example/a.PNG", ".png"},
                        Case{"https://r.example/a.svg", ".svg"}, Case{"https://r.example/a.SvG", ".svg"}}) {
    EXPECT_EQ(repository_icon_path("root", {c.url, upper, 10}), icons / (lower + c.extension)) << c.url;
  }
}

TEST(RepositoryCacheFiles, ReadsUpToTheCapAndNotOneByteMore) {
  testsupport::TempDir dir;
  const fs::path file = write_file(dir.path(), "f", std::string(kRepositoryCacheFileLimit, 'x'));
  const std::optional<std::string> read = read_file_capped(file, kRepositoryCacheFileLimit);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->size(), kRepositoryCacheFileLimit);
  // A file over the cap gives no result at all, not a shortened text that might be taken for the
  // whole.
  EXPECT_FALSE(read_file_capped(file, kRepositoryCacheFileLimit - 1));
  // An empty file is a successful read of an empty string, which differs from the nullopt of a
  // missing file.
  EXPECT_EQ(read_file_capped(write_file(dir.path(), "empty", ""), 0), std::optional<std::string>(""));
  EXPECT_FALSE(read_file_capped(dir / "missing", 100));
  EXPECT_FALSE(read_file_capped(dir.path(), 1'000'000)) << "a folder is no file";
}

TEST(RepositoryCacheFiles, CachedRecordForms) {
  struct Case {
    const char* text;
    std::optional<model::Cached> expected;
  };
  const model::Cached both{"b", "s"};
  const model::Cached body_only{"b", std::nullopt};
  // The object form takes its members in any order and skips unknown ones, but a repeated body or
  // signature spoils the record. The array form needs exactly two elements, so ["b"] fails while
  // ["b",null] means a body without a signature. Trailing text, a cut-off record and a leading
  // byte order mark are refused as well.
  const Case cases[] = {
      {R"({"body":"b","signature":"s"})", both},
      {R"( { "signature" : "s" , "body" : "b" } )", both},
      {R"({"body":"b","extra":[1,{"x":null}],"signature":"s","more":true})", both},
      {R"({"body":"b","signature":null})", body_only},
      {R"({"body":"b"})", body_only},
      {R"(["b","s"])", both},
      {R"(["b",null])", body_only},
      {R"({"signature":"s"})", std::nullopt},
      {R"({"body":null,"signature":"s"})", std::nullopt},
      {R"({"body":"b","body":"c"})", std::nullopt},
      {R"({"body":"b","signature":"s","signature":"s"})", std::nullopt},
      {R"({"body":1})", std::nullopt},
      {R"({"body":"b","signature":5})", std::nullopt},
      {R"({"body":"b"} x)", std::nullopt},
      {R"({"body":"b","sig)", std::nullopt},
      {R"(["b"])", std::nullopt},
      {R"(["b","s","t"])", std::nullopt},
      {"", std::nullopt},
      {"\xEF\xBB\xBF{\"body\":\"b\"}", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_cached(c.text), c.expected) << c.text;
}

TEST(RepositoryCacheFiles, StoredRecordReadsBack) {
  // The samples contain quotes and a line feed, which must be escaped on writing to come back
  // unchanged; the second has no signature and must return as nullopt, not as an empty string.
  for (const model::Cached& cached :
       {model::Cached{"{\"id\":\"a\"}\n", "{\"key_id\":\"k\"}"}, model::Cached{"body \"quoted\"", std::nullopt}}) {
    EXPECT_EQ(parse_cached(model::serialize_cached(cached)), cached);
  }
}

TEST(RepositoryCacheFiles, WriteCreatesFoldersAndReplacesTheFile) {
  testsupport::TempDir dir;
  const fs::path target = dir / "a" / "b" / "repository.json";
  ASSERT_TRUE(write_cache_file(target, "first"));
  // The second write meets an existing file and must replace it; the first had to create both
  // folders.
  ASSERT_TRUE(write_cache_file(target, "second"));
  EXPECT_EQ(read_file(target), "second");
  std::vector<fs::path> left;
  for (const auto& entry : fs::directory_iterator(target.parent_path())) left.push_back(entry.path().filename());
  EXPECT_EQ(left, std::vector<fs::path>{"repository.json"}) << "no sibling stays behind";
}

TEST(RepositoryCacheFiles, WriteFailures) {
  testsupport::TempDir dir;
  // A regular file in the middle of a path keeps the folders below it from being created.
  const fs::path blocker = write_file(dir.path(), "file", "x");
  // A folder with the target's name lets the sibling be written but cannot be replaced by it.
  fs::create_directories(dir / "folder" / "repository.json");

  // A bare file name has no parent folder and is refused before anything is written.
  EXPECT_EQ(write_cache_file("repository.json", "x").error(), "Invalid repository cache");
  EXPECT_EQ(write_cache_file(blocker / "sub" / "repository.json", "x").error(), "Cannot create repository cache");
  EXPECT_EQ(write_cache_file(dir / "folder" / "repository.json", "x").error(), "Cannot replace repository cache");
  EXPECT_TRUE(fs::is_directory(dir / "folder" / "repository.json"));
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir / "folder")) ++entries;
  // The one entry is the folder standing in for the target.
  EXPECT_EQ(entries, 1u) << "the sibling is removed after a failure";
}

// Writers of one file never share a sibling: while several replace it over and over, a reader
// always finds one writer's whole content, and nothing is left beside it at the end.
TEST(RepositoryCacheFiles, ConcurrentWritersNeverMixOrLoseTheFile) {
  testsupport::TempDir dir;
  const fs::path target = dir / "repositories" / "x" / "repository.json";
  std::vector<std::string> contents;
  // The contents differ in both letter and length, 10,000, 10,777 and 11,554 bytes, so a mix of
  // two writers or a cut-off file equals none of them.
  for (char c : {'a', 'b', 'c'}) contents.emplace_back(10'000 + (c - 'a') * 777, c);
  // Written before any thread starts, so the reader has no excuse for a missing file.
  ASSERT_TRUE(write_cache_file(target, contents[0]));

  std::atomic<bool> done{false};
  std::atomic<int> failures{0};
  std::vector<std::thread> writers;
  for (const std::string& content : contents) {
    // The content is copied into each thread; the other variables are captured by reference and
    // outlive the threads, which are joined below.
    writers.emplace_back([&, content] {
      // Three writers make 40 replacements each, 120 in all. Failures are counted in an atomic
      // because the threads add to it at the same time, and a GoogleTest check is made once at the
      // end.
      for (int i = 0; i < 40; ++i) failures += write_cache_file(target, content) ? 0 : 1;
    });
  }
  // Filled by the reader thread and looked at after its join, so it needs no lock.
  std::set<std::string> seen_bad;
  std::thread reader([&] {
    while (!done) {
      const std::optional<std::string> read = repository_testing::read_settled(target, kRepositoryCacheFileLimit);
      if (!read) {
        seen_bad.insert("<unreadable>");
      } else if (std::find(contents.begin(), contents.end(), *read) == contents.end()) {
        seen_bad.insert("<mixed, " + std::to_string(read->size()) + " bytes>");
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  for (std::thread& writer : writers) writer.join();
  // Set after the writers have finished, so the reader keeps checking during all of their
  // replacements; without it the join below would wait forever.
  done = true;
  reader.join();

  EXPECT_EQ(failures, 0);
  // The message is evaluated only when the check fails, so begin() is not dereferenced on an empty
  // set.
  EXPECT_TRUE(seen_bad.empty()) << *seen_bad.begin();
  // Which writer comes last is left to the scheduler, so any of the three contents is right.
  EXPECT_NE(std::find(contents.begin(), contents.end(), read_file(target)), contents.end());
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(target.parent_path())) ++entries;
  EXPECT_EQ(entries, 1u);
}

}  // namespace
}  // namespace tolvane::native
