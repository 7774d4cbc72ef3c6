#include "settings_file.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/known_folders.h"
#include "platform/path_text.h"
#include "settings_file_saver.h"
#include "testsupport/log_capture.h"
#include "testsupport/temp_dir.h"
#include "ui/settings/settings_text.h"

namespace tolvane::launcher {
namespace {

namespace fs = std::filesystem;
using testsupport::LogCapture;
using testsupport::TempDir;

std::string file_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void put_file(const fs::path& path, std::string_view bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

ui::TextMap entries_of(const fs::path& path) {
  StorageRead read = read_storage_file(path);
  EXPECT_EQ(read.outcome, StorageRead::Outcome::Read) << read.error;
  return read.entries;
}

ui::Settings changed_settings() {
  ui::Settings settings = ui::default_settings();
  settings.view = ui::ViewMode::Table;
  settings.language = "ar";
  settings.hidden = {"cad"};
  return settings;
}

std::string settings_text(const ui::Settings& settings) { return *ui::serialize_settings(settings); }

struct SettingsFile : testing::Test {
  TempDir dir;
  fs::path path = settings_path_under(dir.path());
  LogCapture log;
};

TEST(SettingsPath, RoamingFolderThenApplicationIdThenData) {
  const fs::path path = settings_path_under(fs::path("roaming"));
  EXPECT_EQ(path, fs::path("roaming") / "com.kesmark.tolvane" / "data" / "storage.txt");
  Result<fs::path> roaming = platform::roaming_app_data_folder();
  ASSERT_TRUE(roaming.ok()) << roaming.error();
  EXPECT_EQ(settings_path(), settings_path_under(*roaming));
}

TEST_F(SettingsFile, WrittenFileHasTheCrlfLayoutAndReadsBackUnchanged) {
  const ui::TextMap entries = {
      {"settings", settings_text(changed_settings())}, {"window", "(x:1)\n\"quoted\"\\"}, {"gui-memory", ""}};
  ASSERT_TRUE(write_storage_file(path, entries).ok());
  EXPECT_EQ(entries_of(path), entries);

  ASSERT_TRUE(write_storage_file(path, {{"only", "a\"b"}}).ok());
  EXPECT_EQ(file_bytes(path), "{\r\n    \"only\": \"a\\\"b\",\r\n}");
}

TEST_F(SettingsFile, SaveKeepsTheOtherEntriesAndReplacesTheSettings) {
  put_file(path,
           "{\n  \"window\": \"(w:1120,h:760)\", // geometry\n  /* the GUI */ \"gui\": \"[Window]\\nPos=1,2\",\n"
           "  \"settings\": \"(view:Grid)\"\n}\n");
  ASSERT_TRUE(write_settings_file(path, changed_settings()).saved());
  EXPECT_TRUE(log.lines().empty());

  const ui::TextMap entries = entries_of(path);
  EXPECT_EQ(entries, (ui::TextMap{{"window", "(w:1120,h:760)"},
                                  {"gui", "[Window]\nPos=1,2"},
                                  {"settings", settings_text(changed_settings())}}));
  EXPECT_EQ(*ui::deserialize_settings(entries.at("settings")), changed_settings());
  // CRLF everywhere, a comma after every entry, no line end after the closing brace.
  const std::string bytes = file_bytes(path);
  EXPECT_TRUE(bytes.starts_with("{\r\n    \"")) << bytes;
  EXPECT_TRUE(bytes.ends_with("\",\r\n}")) << bytes;
  EXPECT_EQ(bytes.find("\n\n"), std::string::npos);
  int entry_lines = 0;
  for (std::size_t at = bytes.find('\n', 3); at != std::string::npos; at = bytes.find('\n', at + 1), ++entry_lines) {
    EXPECT_EQ(bytes.substr(at - 2, 2), ",\r") << "every entry ends with a comma";
  }
  EXPECT_EQ(entry_lines, 3);
}

TEST_F(SettingsFile, MissingFileAndFoldersAreCreated) {
  ASSERT_FALSE(fs::exists(path.parent_path()));
  ASSERT_TRUE(write_settings_file(path, ui::default_settings()).saved());
  EXPECT_EQ(entries_of(path), (ui::TextMap{{"settings", settings_text(ui::default_settings())}}));
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(SettingsFile, MalformedFileIsKeptAsACopyThenReplacedWithAWarning) {
  put_file(path, "{\"window\": \"kept?\", oops}");
  const SettingsWrite written = write_settings_file(path, changed_settings());
  ASSERT_EQ(written.outcome, SettingsWrite::Outcome::ReplacedDamaged) << written.detail;
  const fs::path copy = fs::path(path) += ".bad";
  EXPECT_EQ(written.detail, platform::path_text(copy));
  EXPECT_EQ(log.messages("tolvane::settings_file"),
            std::vector<std::string>{platform::path_text(path) + ": 1:21: Expected string; kept a copy as " +
                                     platform::path_text(copy)});
  EXPECT_EQ(file_bytes(copy), "{\"window\": \"kept?\", oops}");
  EXPECT_EQ(entries_of(path), (ui::TextMap{{"settings", settings_text(changed_settings())}}));
}

// A file cut short or nested beyond the parser's depth: the first save keeps its exact bytes
// beside it, once, so the repository list, keys and unknown entries can still be recovered.
TEST_F(SettingsFile, DamagedFileIsCopiedByteForByteBeforeTheFirstOverwrite) {
  const std::string whole =
      "{\r\n    \"settings\": \"(repositories:[(url:\\\"https://example.test/r\\\",key:\\\"AAAA\\\")])\",\r\n"
      "    \"extra\": \"x\",\r\n}";
  const std::string cases[] = {whole.substr(0, whole.size() / 2), "{\"settings\": " + std::string(1'000'000, '['),
                               std::string("{\"a\": \"\xC3\xA9\", \0}", 14)};
  std::size_t warnings = 0;
  for (const std::string& damaged : cases) {
    fs::remove_all(path.parent_path());
    put_file(path, damaged);
    ASSERT_EQ(read_storage_file(path).outcome, StorageRead::Outcome::Malformed);

    EXPECT_EQ(write_settings_file(path, changed_settings()).outcome, SettingsWrite::Outcome::ReplacedDamaged);
    const fs::path copy = fs::path(path) += ".bad";
    EXPECT_EQ(file_bytes(copy), damaged);
    EXPECT_EQ(entries_of(path).at("settings"), settings_text(changed_settings()));

    // The next save finds a good file: no second copy, no second warning.
    EXPECT_EQ(write_settings_file(path, ui::default_settings()).outcome, SettingsWrite::Outcome::Written);
    EXPECT_FALSE(fs::exists(fs::path(path) += ".bad.2"));
    EXPECT_EQ(log.messages("tolvane::settings_file").size(), ++warnings);
    EXPECT_EQ(file_bytes(copy), damaged);
  }
}

// A map that reads but whose settings do not all read: the save that writes over it first keeps
// the file's bytes, once, and keeps the window's entries beside the settings.
TEST_F(SettingsFile, SettingsThatDoNotAllReadAreCopiedBeforeTheFirstOverwrite) {
  const std::string bytes = "{\"window\": \"x\", \"settings\": \"(view:Bogus,theme:Dark)\"}";
  put_file(path, bytes);
  const StoredSettings stored = read_stored_settings(path);
  ASSERT_TRUE(stored.settings.has_value());
  EXPECT_EQ(stored.settings->theme, ui::ThemeChoice::Dark);
  ASSERT_TRUE(stored.unread.has_value());
  EXPECT_TRUE(stored.unread->starts_with(platform::path_text(path) + ": settings at 1:7-1:12: Unexpected variant"))
      << *stored.unread;
  EXPECT_EQ(stored.bytes, bytes);

  const SettingsWrite written = write_settings_file(path, *stored.settings);
  ASSERT_EQ(written.outcome, SettingsWrite::Outcome::ReplacedUnread) << written.detail;
  const fs::path copy = fs::path(path) += ".bad";
  EXPECT_EQ(written.detail, platform::path_text(copy));
  EXPECT_EQ(file_bytes(copy), bytes);
  EXPECT_EQ(log.messages("tolvane::settings_file").size(), 1u);
  EXPECT_EQ(entries_of(path), (ui::TextMap{{"settings", settings_text(*stored.settings)}, {"window", "x"}}));
  EXPECT_FALSE(read_stored_settings(path).unread.has_value());
  EXPECT_EQ(write_settings_file(path, ui::default_settings()).outcome, SettingsWrite::Outcome::Written);
  EXPECT_EQ(log.messages("tolvane::settings_file").size(), 1u);
}

// Without a copy the settings are not written over what did not read.
TEST_F(SettingsFile, SettingsThatDoNotAllReadStayWhenNoCopyCanBeKept) {
  const std::string bytes = "{\"settings\": \"(view:Bogus)\"}";
  put_file(path, bytes);
  // Every name a copy could take is held by something that is not a copy of these bytes.
  fs::create_directories(fs::path(path) += ".bad");
  for (int number = 2; number <= 100; ++number)
    fs::create_directories(fs::path(path) += ".bad." + std::to_string(number));
  const SettingsWrite written = write_settings_file(path, changed_settings());
  EXPECT_EQ(written.outcome, SettingsWrite::Outcome::FileKept) << written.detail;
  EXPECT_EQ(file_bytes(path), bytes);
}

// An earlier copy with other bytes is never overwritten.
TEST_F(SettingsFile, AnEarlierCopyIsKept) {
  const fs::path first = fs::path(path) += ".bad";
  put_file(first, "older damage");
  put_file(path, "{oops");
  const SettingsWrite written = write_settings_file(path, changed_settings());
  EXPECT_EQ(written.outcome, SettingsWrite::Outcome::ReplacedDamaged);
  EXPECT_EQ(written.detail, platform::path_text(fs::path(path) += ".bad.2"));
  EXPECT_EQ(file_bytes(first), "older damage");
  EXPECT_EQ(file_bytes(fs::path(path) += ".bad.2"), "{oops");
}

TEST_F(SettingsFile, HugeFileIsRefusedAndKept) {
  put_file(path, "{");
  fs::resize_file(path, kMaxSettingsFileBytes + 1);
  const StorageRead read = read_storage_file(path);
  EXPECT_EQ(read.outcome, StorageRead::Outcome::Unreadable);
  EXPECT_EQ(read.error, platform::path_text(path) + ": larger than 4 MiB, far more than a settings file holds");

  const SettingsWrite written = write_settings_file(path, changed_settings());
  EXPECT_EQ(written.outcome, SettingsWrite::Outcome::FileKept);
  EXPECT_EQ(written.detail, read.error);
  EXPECT_EQ(fs::file_size(path), kMaxSettingsFileBytes + 1);
  EXPECT_FALSE(fs::exists(fs::path(path) += ".bad"));

  // Up to the cap the file is read (and found malformed here).
  fs::resize_file(path, kMaxSettingsFileBytes);
  EXPECT_EQ(read_storage_file(path).outcome, StorageRead::Outcome::Malformed);
}

TEST_F(SettingsFile, UnreadableFileIsLeftAlone) {
  // Not UTF-8: what else it holds is unknown, so rewriting it could destroy the entries.
  const std::string latin1 = "{\"settings\": \"(language:\"caf\xE9\")\"}";
  put_file(path, latin1);
  SettingsWrite written = write_settings_file(path, changed_settings());
  ASSERT_EQ(written.outcome, SettingsWrite::Outcome::FileKept);
  EXPECT_EQ(written.detail, platform::path_text(path) + ": not UTF-8 text");
  EXPECT_EQ(file_bytes(path), latin1);

  // A folder where the file should be.
  const fs::path folder = dir / "folder.txt";
  fs::create_directories(folder / "inside");
  written = write_settings_file(folder, changed_settings());
  ASSERT_EQ(written.outcome, SettingsWrite::Outcome::FileKept);
  EXPECT_EQ(written.detail, platform::path_text(folder) + ": not a file");
  EXPECT_TRUE(fs::is_directory(folder / "inside"));
}

TEST_F(SettingsFile, CrashBeforeTheRenameLeavesTheOldFile) {
  const ui::TextMap old_entries = {{"settings", settings_text(ui::default_settings())}, {"window", "old"}};
  ASSERT_TRUE(write_storage_file(path, old_entries).ok());
  const std::string old_bytes = file_bytes(path);

  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        const native::ReplaceFile crash = [](const fs::path&, const fs::path&) -> std::error_code { std::_Exit(3); };
        (void)write_storage_file(path, {{"settings", "new"}, {"window", std::string(100000, 'n')}}, crash);
      },
      testing::ExitedWithCode(3), "");
  EXPECT_EQ(file_bytes(path), old_bytes);
  EXPECT_EQ(entries_of(path), old_entries);
}

TEST_F(SettingsFile, FailedRenameKeepsTheOldFileAndTheNextSaveSucceeds) {
  ASSERT_TRUE(write_settings_file(path, ui::default_settings()).saved());
  const std::string old_bytes = file_bytes(path);
  const native::ReplaceFile refuse = [](const fs::path&, const fs::path&) {
    return std::make_error_code(std::errc::permission_denied);
  };
  EXPECT_FALSE(write_storage_file(path, {{"settings", "new"}}, refuse).ok());
  EXPECT_EQ(file_bytes(path), old_bytes);

  ASSERT_TRUE(write_settings_file(path, changed_settings()).saved());
  EXPECT_EQ(entries_of(path), (ui::TextMap{{"settings", settings_text(changed_settings())}}));
}

TEST(StoreSettings, PutsTheCompactTextUnderItsKey) {
  ui::TextMap storage = {{"settings", "old"}, {"other", "x"}};
  store_settings(storage, changed_settings());
  EXPECT_EQ(storage, (ui::TextMap{{"settings", settings_text(changed_settings())}, {"other", "x"}}));
}

struct FakeFile {
  int writes = 0;
  std::deque<SettingsWrite> outcomes;  // of the next writes, one each; success once they run out
  ui::Settings last;
  std::vector<std::string> told;  // in the current language

  SettingsFileSaver::WriteFile writer() {
    return [this](const fs::path&, const ui::Settings& settings) -> SettingsWrite {
      last = settings;
      ++writes;
      if (outcomes.empty()) return {};
      const SettingsWrite outcome = outcomes.front();
      outcomes.pop_front();
      return outcome;
    };
  }
  SettingsFileSaver::Tell teller() {
    return [this](Notice notice) { told.push_back(notice.text()); };
  }
};

using Clock = SettingsFileSaver::Clock;
const Clock::time_point kStart{std::chrono::hours(1)};

TEST(SettingsFileSaver, WritesOnlyChanges) {
  FakeFile file;
  SettingsFileSaver saver(fs::path("settings"), ui::default_settings(), file.writer());
  saver.after_pass(ui::default_settings(), kStart, file.teller());
  EXPECT_EQ(file.writes, 0);
  saver.after_pass(changed_settings(), kStart, file.teller());
  saver.after_pass(changed_settings(), kStart, file.teller());
  saver.save_now(changed_settings(), kStart, file.teller());
  EXPECT_EQ(file.writes, 1);
  EXPECT_EQ(file.last, changed_settings());
  EXPECT_FALSE(saver.retry_at().has_value());
}

// A save that fails (a full disk, a file another program holds for a moment) leaves the change
// unsaved: it is tried again after 1 s, 2 s, 4 s, ... up to 30 s, with whatever the settings are
// then, until a save goes through. Each kind of failure is told once and warned of once.
TEST(SettingsFileSaver, AFailedSaveIsTriedAgainOnABackOffUntilOneGoesThrough) {
  LogCapture log;
  FakeFile file;
  const SettingsWrite full{SettingsWrite::Outcome::Failed,
                           "couldn't write data/storage.1a.tmp (No space left on device)"};
  const SettingsWrite full_again{SettingsWrite::Outcome::Failed,
                                 "couldn't write data/storage.2b.tmp (No space left on device)"};
  const SettingsWrite held{SettingsWrite::Outcome::Failed,
                           "couldn't replace data/storage.txt (Device or resource busy)"};
  file.outcomes = {full, full_again, held, full, full, full, full, full};
  SettingsFileSaver saver(fs::path("settings"), ui::default_settings(), file.writer());
  ui::Settings current = changed_settings();
  saver.after_pass(current, kStart, file.teller());
  ASSERT_EQ(saver.retry_at(), kStart + std::chrono::seconds(1));
  // Nothing before the retry is due, however the settings change meanwhile.
  current.sort_descending = true;
  saver.after_pass(current, kStart + std::chrono::milliseconds(999), file.teller());
  EXPECT_EQ(file.writes, 1);

  std::vector<std::chrono::seconds> delays;
  for (Clock::time_point at = *saver.retry_at(); file.writes < 8; at = *saver.retry_at()) {
    saver.after_pass(current, at, file.teller());
    delays.push_back(std::chrono::duration_cast<std::chrono::seconds>(*saver.retry_at() - at));
  }
  EXPECT_EQ(delays,
            (std::vector<std::chrono::seconds>{
                std::chrono::seconds(2), std::chrono::seconds(4), std::chrono::seconds(8), std::chrono::seconds(16),
                std::chrono::seconds(30), std::chrono::seconds(30), std::chrono::seconds(30)}));
  EXPECT_EQ(file.last, current) << "each retry writes the settings as they are then";
  EXPECT_EQ(file.told,
            (std::vector<std::string>{
                "The settings couldn't be saved, so Tolvane will try again (couldn't write data/storage.1a.tmp (No "
                "space left on device)).",
                "The settings couldn't be saved, so Tolvane will try again (couldn't replace data/storage.txt (Device "
                "or resource busy))."}));
  std::size_t warnings = 0;
  for (const testsupport::LoggedLine& line : log.lines()) warnings += line.level == platform::LogLevel::Warn ? 1 : 0;
  EXPECT_EQ(warnings, 2u);
  EXPECT_TRUE(log.messages("tolvane").front().starts_with(
      "couldn't save the settings: couldn't write data/storage.1a.tmp (No space left on device); trying again in 1 s"))
      << log.messages("tolvane").front();

  // The next one goes through: saved, nothing waits, and a later failure is news again.
  saver.after_pass(current, *saver.retry_at(), file.teller());
  EXPECT_EQ(file.writes, 9);
  EXPECT_FALSE(saver.retry_at().has_value());
  file.outcomes.push_back(full);
  current.notify = false;
  saver.after_pass(current, kStart + std::chrono::hours(1), file.teller());
  EXPECT_EQ(file.told.size(), 3u);
}

// The last save as the program quits is tried at once, however long the back-off still runs, and
// settings changed back to what the file holds leave nothing to retry.
TEST(SettingsFileSaver, TheLastSaveIgnoresTheBackOff) {
  FakeFile file;
  file.outcomes = {{SettingsWrite::Outcome::Failed, "couldn't replace storage.txt (Permission denied)"}};
  SettingsFileSaver saver(fs::path("settings"), ui::default_settings(), file.writer());
  saver.after_pass(changed_settings(), kStart, file.teller());
  saver.save_now(changed_settings(), kStart, file.teller());
  EXPECT_EQ(file.writes, 2);
  EXPECT_FALSE(saver.retry_at().has_value());

  file.outcomes.push_back({SettingsWrite::Outcome::Failed, "couldn't replace storage.txt (Permission denied)"});
  saver.after_pass(ui::default_settings(), kStart, file.teller());
  ASSERT_TRUE(saver.retry_at().has_value());
  saver.after_pass(changed_settings(), kStart, file.teller());
  EXPECT_FALSE(saver.retry_at().has_value()) << "what the file holds needs no retry";
  EXPECT_EQ(file.writes, 3);
}

TEST(SettingsFileSaver, AFileThatCannotBeReadIsToldOnceUntilASaveSucceeds) {
  FakeFile file;
  const SettingsWrite kept{SettingsWrite::Outcome::FileKept, "storage.txt: not UTF-8 text"};
  file.outcomes = {kept, kept, kept, {}, kept};
  SettingsFileSaver saver(fs::path("settings"), ui::default_settings(), file.writer());
  ui::Settings current = ui::default_settings();
  current.hidden.insert("a");
  for (int pass = 0; pass < 3; ++pass) saver.save_now(current, kStart, file.teller());
  EXPECT_EQ(file.writes, 3);
  EXPECT_EQ(file.told, std::vector<std::string>{"The settings file can't be read, so changes to the settings won't be "
                                                "saved (storage.txt: not UTF-8 text)."});
  // Once a save went through, a new refusal is news again.
  saver.save_now(current, kStart, file.teller());
  current.hidden.insert("b");
  saver.save_now(current, kStart, file.teller());
  EXPECT_EQ(file.told.size(), 2u);

  // Told already as the window opened: the refusals stay quiet.
  FakeFile other;
  other.outcomes = {kept};
  SettingsFileSaver started(fs::path("settings"), ui::default_settings(), other.writer());
  started.told_already(SettingsWrite::Outcome::FileKept);
  started.save_now(changed_settings(), kStart, other.teller());
  EXPECT_EQ(other.writes, 1);
  EXPECT_TRUE(other.told.empty());
}

// Where nobody can see a notice (the tray-only loop), the failure is told at the next save a
// window makes.
TEST(SettingsFileSaver, AFailureNobodySawIsToldLater) {
  FakeFile file;
  const SettingsWrite full{SettingsWrite::Outcome::Failed, "couldn't write storage.tmp (No space left on device)"};
  file.outcomes = {full, full};
  SettingsFileSaver saver(fs::path("settings"), ui::default_settings(), file.writer());
  saver.after_pass(changed_settings(), kStart, {});
  saver.save_now(changed_settings(), kStart, file.teller());
  EXPECT_EQ(file.told.size(), 1u);
}

TEST(SettingsFileSaver, AReplacedDamagedFileIsToldWithItsCopy) {
  FakeFile file;
  file.outcomes = {{SettingsWrite::Outcome::ReplacedDamaged, "data/storage.txt.bad"}};
  SettingsFileSaver saver(fs::path("settings"), ui::default_settings(), file.writer());
  saver.after_pass(changed_settings(), kStart, file.teller());
  saver.after_pass(ui::default_settings(), kStart, file.teller());
  EXPECT_EQ(file.told, std::vector<std::string>{"The settings file was damaged, so the settings started over. A copy "
                                                "of it is kept as data/storage.txt.bad."});
}

// The real writer over a file that cannot be read: the file stays as it is, and the user hears of
// it once, not at every retry.
TEST_F(SettingsFile, SaverOverAnUnreadableFileLeavesItAndTellsOnce) {
  const std::string latin1 = "{\"settings\": \"caf\xE9\"}";
  put_file(path, latin1);
  std::vector<std::string> told;
  const SettingsFileSaver::Tell tell = [&told](Notice notice) { told.push_back(notice.text()); };
  SettingsFileSaver saver(path, ui::default_settings());
  saver.save_now(changed_settings(), kStart, tell);
  saver.save_now(changed_settings(), kStart, tell);
  saver.save_now(ui::default_settings(), kStart, tell);
  saver.save_now(changed_settings(), kStart, tell);
  EXPECT_EQ(file_bytes(path), latin1);
  EXPECT_EQ(told.size(), 1u);
  EXPECT_EQ(log.messages("tolvane").size(), 3u) << "one line for each refused save";
}

TEST(SettingsFileSaver, WithoutAPathNothingIsWritten) {
  FakeFile file;
  SettingsFileSaver saver(std::nullopt, ui::default_settings(), file.writer());
  saver.after_pass(changed_settings(), kStart, file.teller());
  EXPECT_EQ(file.writes, 0);
  EXPECT_FALSE(saver.retry_at().has_value());
}

TEST_F(SettingsFile, UnchangedSettingsLeaveTheFileUntouched) {
  ASSERT_TRUE(write_settings_file(path, changed_settings()).saved());
  const fs::file_time_type written_at = fs::last_write_time(path);
  SettingsFileSaver saver(path, changed_settings());
  saver.after_pass(changed_settings(), kStart, {});
  EXPECT_EQ(fs::last_write_time(path), written_at);
  saver.after_pass(ui::default_settings(), kStart, {});
  EXPECT_EQ(entries_of(path).at("settings"), settings_text(ui::default_settings()));
}

}  // namespace
}  // namespace tolvane::launcher
