/*
 * Checks the store's file handling on a real temporary folder, and the logger it reports through.
 * The write_atomic tests cover the sibling file that is written first and then renamed over the
 * target, including its name and its removal after a failure. The manifest tests save, damage and
 * reload installed.json, and follow how unusable bytes are copied to .bad names while the caller
 * gets an empty manifest. The release cache tests show the quieter rule: unusable content gives an
 * empty cache with no log line and no copy. LogCapture collects log lines while it is in scope, so
 * it is created before the load whose lines are counted.
 */
#include "native/store/store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "model/records.h"
#include "platform/log.h"
#include "testsupport/log_capture.h"

namespace tolvane::native {
namespace {

namespace fs = std::filesystem;

using testsupport::LogCapture;

// Gives each test its own folder, and helpers that use plain streams rather than the store, so
// that a fault in the store cannot hide itself in the check.
class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device random;
    // Two random numbers make a clash unlikely between test processes that share the temporary
    // folder.
    dir_ = fs::temp_directory_path() / ("tolvane-store-" + std::to_string(random()) + std::to_string(random()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ec;
    // The error_code overload does not throw for a file that cannot be removed, so a failed
    // clean-up does not fail the test.
    fs::remove_all(dir_, ec);
  }

  // Binary mode keeps line ends as they are on Windows. A file that cannot be opened reads as "",
  // so an empty result alone does not prove that the file exists.
  static std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  static void write(const fs::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  // Sorted because directory_iterator gives no fixed order; the tests compare the result with a
  // sorted list to show that no stray file is left.
  std::vector<std::string> names() const {
    std::vector<std::string> found;
    for (const auto& item : fs::directory_iterator(dir_)) found.push_back(item.path().filename().string());
    std::sort(found.begin(), found.end());
    return found;
  }

  fs::path dir_;
};

// The two records differ in kind, file list and final flag, so a round trip covers both an empty
// and a filled list.
model::Manifest sample_manifest() {
  model::Manifest manifest;
  manifest.apps["ledger"] =
      model::Record{"1.4.0", model::PackageKind::Msi, "/opt/ledger", 1700000000, {"/opt/ledger/a"}, true};
  manifest.apps["quill"] = model::Record{"2.0.0", model::PackageKind::Deb, "/opt/quill", 1700000001, {}, false};
  return manifest;
}

// --- write_atomic ---------------------------------------------------------------------------

TEST_F(StoreTest, WriteAtomicCreatesFoldersAndReplacesTheTarget) {
  const fs::path target = dir_ / "a" / "b" / "installed.json";
  ASSERT_TRUE(write_atomic(target, "first").ok());
  EXPECT_EQ(read(target), "first");
  // The length is given because a plain literal would end at the NUL: 6 letters, the NUL and 5
  // letters make 12 bytes.
  ASSERT_TRUE(write_atomic(target, std::string("second\0bytes", 12)).ok());
  EXPECT_EQ(read(target), std::string("second\0bytes", 12));
  // Nothing else is left in the folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(target.parent_path()), fs::directory_iterator()), 1);
  // Empty content is a valid write: the target must end up empty, not keep its earlier bytes.
  ASSERT_TRUE(write_atomic(target, "").ok());
  EXPECT_EQ(read(target), "");
}

TEST_F(StoreTest, WriteAtomicSiblingIsEachWritersOwn) {
  struct Case {
    std::string_view target;
    std::string_view stem;
  };
  // Only the last extension is dropped, so "a.b.json" gives "a.b". "notes.tmp" already ends like a
  // sibling, and the random part is what keeps the two names apart.
  const Case cases[] = {
      {"installed.json", "installed"}, {"main.jpg", "main"}, {"settings", "settings"}, {"a.b.json", "a.b"},
      {"notes.tmp", "notes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    std::vector<fs::path> siblings;
    // Stands in for the rename step. It sees the sibling at the moment it is complete but not yet
    // moved, checks its bytes, and then does the real rename so that write_atomic can finish.
    const ReplaceFile recording = [&](const fs::path& from, const fs::path& to) {
      EXPECT_EQ(read(from), "x");
      siblings.push_back(from);
      std::error_code ec;
      fs::rename(from, to, ec);
      return ec;
    };
    ASSERT_TRUE(write_atomic(dir_ / c.target, "x", recording));
    // The same target is written twice because the sibling's name has to differ per write, not
    // just per target.
    ASSERT_TRUE(write_atomic(dir_ / c.target, "x", recording));
    ASSERT_EQ(siblings.size(), 2u);
    EXPECT_NE(siblings[0], siblings[1]);
    // The expected form is the stem, 17 to 32 lower-case hexadecimal digits and .tmp, for example
    // "main.", the digits, then ".tmp".
    const std::regex form(std::string(c.stem) + R"(\.[0-9a-f]{17,32}\.tmp)");
    for (const fs::path& sibling : siblings) {
      // The sibling has to be in the target's own folder: a rename replaces a file in one step
      // only within one file system.
      EXPECT_EQ(sibling.parent_path(), dir_);
      EXPECT_TRUE(std::regex_match(sibling.filename().string(), form)) << sibling;
    }
    EXPECT_EQ(read(dir_ / c.target), "x");
  }
  EXPECT_EQ(names().size(), std::size(cases)) << "no sibling stays behind";
}

TEST_F(StoreTest, WriteAtomicErrors) {
  // A bare file name and an empty path both have an empty parent_path. A root path is its own
  // parent_path, so it needs a check beyond "is the parent empty".
  EXPECT_EQ(write_atomic("installed.json", "x").error(), "no parent folder");
  EXPECT_EQ(write_atomic("", "x").error(), "no parent folder");
  EXPECT_EQ(write_atomic(fs::path(dir_.root_path()), "x").error(), "no parent folder");

  write(dir_ / "file", "not a folder");
  const Result<void> create = write_atomic(dir_ / "file" / "sub" / "x.json", "x");
  // rfind with position 0 tests for a prefix. The text in the brackets comes from the system and
  // differs between platforms, so it is not compared.
  EXPECT_EQ(create.error().rfind("couldn't create " + (dir_ / "file" / "sub").string() + " (", 0), 0u)
      << create.error();

  // A non-empty folder where the target should be cannot be replaced; the sibling is removed.
  fs::create_directories(dir_ / "target.json" / "inside");
  const Result<void> replace = write_atomic(dir_ / "target.json", "x");
  EXPECT_EQ(replace.error().rfind("couldn't replace " + (dir_ / "target.json").string() + " (", 0), 0u)
      << replace.error();
  // The failed writes leave just the two entries made by the test itself, so no sibling is left
  // over.
  EXPECT_EQ(names(), (std::vector<std::string>{"file", "target.json"}));
}

// --- manifest -------------------------------------------------------------------------------

TEST_F(StoreTest, ManifestSavesAndLoads) {
  const fs::path path = dir_ / "data" / "installed.json";
  const model::Manifest manifest = sample_manifest();
  ASSERT_TRUE(save_manifest(manifest, path).ok());
  // The file holds exactly the serializer's output, with nothing added such as a final line end.
  EXPECT_EQ(read(path), model::serialize_manifest(manifest).value());
  LogCapture log;
  EXPECT_EQ(load_manifest(path), manifest);
  EXPECT_TRUE(log.lines().empty());

  ASSERT_TRUE(save_manifest(model::Manifest{}, path).ok());
  EXPECT_EQ(read(path), "{\n  \"apps\": {}\n}");
}

TEST_F(StoreTest, MissingManifestIsEmptyWithoutAWord) {
  LogCapture log;
  // A missing file is the normal first start, so it is not logged, and loading does not create the
  // file either.
  EXPECT_EQ(load_manifest(dir_ / "installed.json"), model::Manifest{});
  EXPECT_TRUE(log.lines().empty());
  EXPECT_TRUE(names().empty());
}

TEST_F(StoreTest, SaveWithAPathThatIsNotUnicodeKeepsTheOldFile) {
  const fs::path path = dir_ / "installed.json";
  ASSERT_TRUE(save_manifest(sample_manifest(), path).ok());
  const std::string before = read(path);
  using Unit = fs::path::value_type;
  model::Manifest bad = sample_manifest();
  // One code unit that is invalid by itself: 0xFF never occurs in UTF-8, and 0xD800 is a lone
  // surrogate where paths use 16-bit units.
  bad.apps["ledger"].files.emplace_back(fs::path::string_type(1, static_cast<Unit>(sizeof(Unit) == 1 ? 0xFF : 0xD800)));
  EXPECT_EQ(save_manifest(bad, path).error(), "path contains invalid UTF-8 characters");
  // The manifest is turned into text before the target is touched, so a failure there leaves the
  // old records on disk and no sibling.
  EXPECT_EQ(read(path), before);
  EXPECT_EQ(names(), std::vector<std::string>{"installed.json"});
}

TEST_F(StoreTest, SaveReportsAFailedWrite) {
  // A folder with something in it blocks the replace, and the error from the write has to reach
  // the caller of save_manifest.
  fs::create_directories(dir_ / "installed.json" / "inside");
  EXPECT_FALSE(save_manifest(sample_manifest(), dir_ / "installed.json").ok());
}

// An unusable manifest reads as empty, but its bytes are kept beside it, so that the next save
// cannot wipe the records it held.
TEST_F(StoreTest, MalformedManifestIsKeptAsBad) {
  const std::string_view cases[] = {
      "{}",
      "[]",
      "{\"apps\":{}} trailing",
      R"({"apps":{"a":{"version":"1","kind":"msi","path":"/p","installed_at":3}}})",
      "\xEF\xBB\xBF{\"apps\":{}}",
  };
  for (const std::string_view bytes : cases) {
    SCOPED_TRACE(bytes);
    const fs::path path = dir_ / "installed.json";
    write(path, bytes);
    LogCapture log;
    EXPECT_EQ(load_manifest(path), model::Manifest{});
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, platform::LogLevel::Warn);
    EXPECT_EQ(log.lines()[0].target, "brindle_launcher_native::store");
    EXPECT_NE(log.lines()[0].message.find("kept a copy as " + (dir_ / "installed.json.bad").string()),
              std::string::npos)
        << log.lines()[0].message;
    EXPECT_EQ(read(dir_ / "installed.json.bad"), bytes);
    EXPECT_EQ(read(path), bytes);  // left in place until the next save
    // Removed so that the next case gets the plain .bad name again; with a different copy still
    // there, its bytes would go to .bad.2.
    fs::remove(dir_ / "installed.json.bad");
  }
}

TEST_F(StoreTest, ManifestWithBytesAfterANulIsMalformed) {
  const fs::path path = dir_ / "installed.json";
  ASSERT_TRUE(save_manifest(sample_manifest(), path).ok());
  // NUL plus seven letters is 8 bytes, with the length given so that they are not cut off. A
  // parser that stopped at the NUL would accept the valid manifest before it.
  const std::string bytes = read(path) + std::string("\0garbage", 8);
  write(path, bytes);
  LogCapture log;
  EXPECT_TRUE(load_manifest(path).apps.empty());
  EXPECT_EQ(read(dir_ / "installed.json.bad"), bytes);
}

TEST_F(StoreTest, KeptCopiesAreNeitherRepeatedNorOverwritten) {
  LogCapture log;
  const fs::path path = dir_ / "installed.json";
  // Well-formed JSON whose installed_at is text instead of a number, so it is the record that
  // fails and not the syntax.
  const std::string first = R"({"apps":{"ledger":{"version":"1","kind":"Msi","path":"/p","installed_at":"soon"}}})";
  write(path, first);
  EXPECT_EQ(load_manifest(path), model::Manifest{});
  EXPECT_EQ(load_manifest(path), model::Manifest{});  // the same bytes are kept once
  EXPECT_EQ(names(), (std::vector<std::string>{"installed.json", "installed.json.bad"}));

  // The next save replaces the manifest; the kept copy stays.
  ASSERT_TRUE(save_manifest(sample_manifest(), path).ok());
  EXPECT_EQ(load_manifest(path), sample_manifest());
  EXPECT_EQ(read(dir_ / "installed.json.bad"), first);

  // Other unusable bytes go to a new name; the first copy is not overwritten.
  const std::string second = "{\"apps\":{\"quill\":";
  write(path, second);
  EXPECT_EQ(load_manifest(path), model::Manifest{});
  EXPECT_EQ(read(dir_ / "installed.json.bad"), first);
  EXPECT_EQ(read(dir_ / "installed.json.bad.2"), second);

  // Nothing worth keeping: an empty file is reported but not copied.
  write(path, " \n");
  EXPECT_EQ(load_manifest(path), model::Manifest{});
  // Loads of unusable bytes so far: two of `first`, one of `second` and this blank one, which
  // makes 4. The good load after the save adds no line.
  ASSERT_EQ(log.lines().size(), 4u);  // every unusable read was reported
  EXPECT_EQ(log.lines()[3].message.find("copy"), std::string::npos) << log.lines()[3].message;
  EXPECT_EQ(names(), (std::vector<std::string>{"installed.json", "installed.json.bad", "installed.json.bad.2"}));
}

// A folder in the manifest's place gives an empty manifest and one log line, and is neither moved
// nor removed.
TEST_F(StoreTest, ManifestThatIsNotAFileIsLeftAlone) {
  fs::create_directories(dir_ / "installed.json");
  LogCapture log;
  EXPECT_EQ(load_manifest(dir_ / "installed.json"), model::Manifest{});
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_TRUE(fs::is_directory(dir_ / "installed.json"));
}

// --- release cache --------------------------------------------------------------------------

TEST_F(StoreTest, ReleaseCacheLoadsOrIsEmpty) {
  const fs::path path = dir_ / "releases.json";
  LogCapture log;
  EXPECT_TRUE(load_release_cache_file(path).empty());

  model::CacheFile cache;
  cache.entries["kesmark/ledger"] = model::Entry{"etag", std::nullopt, false, 12};
  ASSERT_TRUE(write_atomic(path, model::serialize_cache_file(cache).value()).ok());
  // Compares only the entries, because that is what the loader returns, not the whole cache file.
  EXPECT_EQ(load_release_cache_file(path), cache.entries);

  write(path, R"({"entries":{"a/b":{"release":{"tag":"t","version":"1.2","name":"n","html_url":"u","notes":"",)"
              R"("prerelease":false,"assets":[]},"prereleases":false,"fetched_at":0}}})");
  EXPECT_TRUE(load_release_cache_file(path).empty());
  write(path, "");
  EXPECT_TRUE(load_release_cache_file(path).empty());
  // Covers all loads above: the missing, the unusable and the empty file each gave an empty cache
  // without a log line, and no .bad copy was made.
  EXPECT_TRUE(log.lines().empty());
  EXPECT_EQ(names(), std::vector<std::string>{"releases.json"});
}

// --- the logger -----------------------------------------------------------------------------

TEST(Log, WritesToStandardErrorUntilASinkTakesOver) {
  ::testing::internal::CaptureStderr();
  platform::log(platform::LogLevel::Warn, "brindle_launcher_native::backend", "disk is full");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "WARN brindle_launcher_native::backend: disk is full\n");

  {
    // The inner scope matters: when the capture ends, lines go to standard error again, which the
    // last check proves.
    LogCapture capture;
    platform::log(platform::LogLevel::Error, "t", "one");
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_EQ(capture.lines()[0].level, platform::LogLevel::Error);
    EXPECT_EQ(capture.lines()[0].message, "one");
  }
  ::testing::internal::CaptureStderr();
  platform::log(platform::LogLevel::Info, "t", "back");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "INFO t: back\n");
}

TEST(Log, LinesFromManyThreadsAllArrive) {
  std::size_t count = 0;  // guarded by the logger, which serialises sink calls
  // The earlier sink is kept and put back once the threads have been joined. This sink refers to
  // the local `count`, so it must not outlive the test.
  platform::LogSink previous =
      platform::set_log_sink([&](platform::LogLevel, std::string_view, std::string_view) { ++count; });
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([] {
      for (int i = 0; i < 1000; ++i) platform::log(platform::LogLevel::Debug, "t", "line");
    });
  }
  for (std::thread& thread : threads) thread.join();
  platform::set_log_sink(std::move(previous));
  // 8 threads times 1000 lines. A lost line or an unguarded increment would show as a smaller
  // number.
  EXPECT_EQ(count, 8000u);
}

}  // namespace
}  // namespace tolvane::native
