#include "logging.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "logging_files.h"
#include "logging_filter.h"
#include "logging_format.h"
#include "platform/path_text.h"
#include "testsupport/temp_dir.h"

namespace tolvane::launcher {
namespace {

namespace fs = std::filesystem;
using platform::LogLevel;

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_file(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// --- Filter -----------------------------------------------------------------------------------

TEST(LogFilter, DirectivesDecideByTheLongestPrefix) {
  struct Case {
    std::string directives;
    LogLevel level;
    std::string target;
    bool enabled;
  };
  const std::string standard(kDefaultLogFilter);
  const Case cases[] = {
      {standard, LogLevel::Info, "tolvane", true},
      {standard, LogLevel::Info, "tolvane::settings_file", true},
      {standard, LogLevel::Debug, "tolvane", false},
      {standard, LogLevel::Info, "brindle_launcher_native::backend", true},  // a plain string prefix
      {standard, LogLevel::Info, "brindle_launcher_ui", true},
      {standard, LogLevel::Info, "hyper", false},
      {standard, LogLevel::Warn, "hyper", true},
      {"off", LogLevel::Error, "tolvane", false},
      {"OFF", LogLevel::Error, "tolvane::logging", false},
      {"tolvane=debug", LogLevel::Debug, "tolvane::logging", true},
      {"tolvane=debug", LogLevel::Error, "brindle_launcher_native::http", false},  // prefixes only: the rest is off
      {"", LogLevel::Error, "anything", true},                                     // nothing usable: errors only
      {"", LogLevel::Warn, "anything", false},
      {"info,tolvane=off", LogLevel::Error, "tolvane", false},
      {"info,tolvane=off,tolvane::logging=error", LogLevel::Error, "tolvane::logging", true},
      {"tolvane", LogLevel::Trace, "tolvane", true},  // a prefix alone allows every level
      {"warn, tolvane = Debug ,", LogLevel::Debug, "tolvane", true},
      {"tolvane=info,tolvane=error", LogLevel::Info, "tolvane", false},  // the later directive wins
      {"tolvane=loud", LogLevel::Error, "tolvane", true},                // skipped: nothing usable is left, errors only
      {"tolvane=loud,x=info", LogLevel::Error, "tolvane", false},        // only prefixes left: the rest is off
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LogFilter::parse(c.directives).enabled(c.level, c.target), c.enabled)
        << "\"" << c.directives << "\" " << c.target;
  }
  std::vector<std::string> rejected;
  LogFilter::parse("info,tolvane=loud,=warn", &rejected);
  EXPECT_EQ(rejected, (std::vector<std::string>{"tolvane=loud", "=warn"}));
}

// --- Record format ----------------------------------------------------------------------------

TEST(LogFormat, ALineHoldsTimeLevelTargetAndMessage) {
  EXPECT_EQ(format_log_record(1714555800, LogLevel::Info, "tolvane", "Tolvane 0.4.1, log file x", false),
            "[2024-05-01T09:30:00Z INFO  tolvane] Tolvane 0.4.1, log file x\n");
  EXPECT_EQ(format_log_record(0, LogLevel::Warn, "brindle_launcher_native::backend", "slow", false),
            "[1970-01-01T00:00:00Z WARN  brindle_launcher_native::backend] slow\n");
  EXPECT_EQ(format_log_record(951782400, LogLevel::Error, "t", "first\nsecond\nthird", false),
            "[2000-02-29T00:00:00Z ERROR t] first\n    second\n    third\n");
  EXPECT_EQ(format_log_record(4102444799, LogLevel::Debug, "t", "", false), "[2099-12-31T23:59:59Z DEBUG t] \n");
  EXPECT_EQ(utc_timestamp(-1), "1969-12-31T23:59:59Z");
  EXPECT_EQ(format_log_record(0, LogLevel::Trace, "t", "m", false).substr(22, 6), "TRACE ");
}

TEST(LogFormat, ColourOnlyWhenAskedForAlways) {
  EXPECT_TRUE(colour_from_style("always"));
  for (const char* style : {"never", "auto", "ALWAYS", ""}) EXPECT_FALSE(colour_from_style(style)) << style;
  EXPECT_FALSE(colour_from_style(std::nullopt));
  EXPECT_EQ(format_log_record(0, LogLevel::Error, "t", "m", true),
            "\x1b[2m[\x1b[0m1970-01-01T00:00:00Z \x1b[31mERROR\x1b[0m t\x1b[2m]\x1b[0m m\n");
  EXPECT_EQ(format_log_record(0, LogLevel::Error, "t", "m", false).find('\x1b'), std::string::npos);
}

// --- The pipe, the buffer and the cap ---------------------------------------------------------

class LogFolder : public ::testing::Test {
 protected:
  native::UserDirs dirs() const { return native::dirs_under(dir_.path()); }
  fs::path logs() const { return native::logs_dir(dirs()); }
  testsupport::TempDir dir_;
};

using LogPipeTest = LogFolder;

TEST_F(LogPipeTest, TheFirst512RecordsWaitForTheFileAndTheRestAreCounted) {
  auto state = std::make_shared<LoggerState>();
  const LogFacility facility(LogFilter::parse("info"), LogPipe{state, false}, false, [] { return 0; });
  for (int i = 0; i < 600; ++i) facility.log(LogLevel::Info, "tolvane", "record " + std::to_string(i));
  EXPECT_EQ(state->early_lines.size(), 512u);
  EXPECT_EQ(state->dropped_lines, 88u);

  Result<fs::path> opened = set_up_log_file(*state, dirs());
  ASSERT_TRUE(opened) << opened.error();
  EXPECT_EQ(*opened, logs() / "tolvane.log");
  facility.log(LogLevel::Info, "tolvane", "Tolvane 0.4.1, log file " + opened->string());

  const std::string text = read_file(*opened);
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  ASSERT_EQ(lines.size(), 514u);
  EXPECT_EQ(lines[0], "[1970-01-01T00:00:00Z INFO  tolvane] record 0");
  EXPECT_EQ(lines[511], "[1970-01-01T00:00:00Z INFO  tolvane] record 511");
  EXPECT_EQ(lines[512], "88 earlier log lines were dropped before the log file was opened");
  EXPECT_EQ(lines[513], "[1970-01-01T00:00:00Z INFO  tolvane] Tolvane 0.4.1, log file " + opened->string());
  EXPECT_TRUE(state->early_lines.empty());
  EXPECT_EQ(state->dropped_lines, 0u);
}

TEST_F(LogPipeTest, ARecordThatReachesTheCapExactlyIsTheLastOneWritten) {
  LoggerState state;
  state.byte_cap = 30;
  Result<std::unique_ptr<std::ofstream>> file = open_log_file(dir_ / "capped.log");
  ASSERT_TRUE(file) << file.error();
  state.file = std::move(*file);
  write_log_record(state, std::string(20, 'a'));
  write_log_record(state, std::string(10, 'b'));  // 30 bytes: still written
  write_log_record(state, "c");
  write_log_record(state, "d");
  EXPECT_EQ(read_file(dir_ / "capped.log"), std::string(20, 'a') + std::string(10, 'b') +
                                                "log file reached 30 bytes; later records go to standard error only\n");
  EXPECT_TRUE(state.file_stopped);
  EXPECT_EQ(kLogByteCap, 16777216u);
}

TEST_F(LogPipeTest, InvalidBytesAreReplacedAndADiscardedLogStopsForGood) {
  auto state = std::make_shared<LoggerState>();
  const LogPipe pipe{state, false};
  EXPECT_EQ(log_pipe_write(pipe, "bad \xff byte\n"), 11u);
  ASSERT_EQ(state->early_lines.size(), 1u);
  EXPECT_EQ(state->early_lines[0], "bad \xef\xbf\xbd byte\n");
  discard_early_log(*state);
  EXPECT_TRUE(state->early_lines.empty());
  EXPECT_TRUE(state->file_stopped);
  log_pipe_write(pipe, "later\n");
  EXPECT_TRUE(state->early_lines.empty());
  EXPECT_EQ(state->dropped_lines, 0u);
}

#ifndef _WIN32
TEST_F(LogPipeTest, AFailedWriteClosesTheFileQuietly) {
  LoggerState state;
  state.file = std::make_unique<std::ofstream>();
  state.file->rdbuf()->pubsetbuf(nullptr, 0);
  state.file->open("/dev/full", std::ios::binary);
  ASSERT_TRUE(*state.file);
  write_log_record(state, "no room\n");
  EXPECT_EQ(state.file, nullptr);
  EXPECT_TRUE(state.file_stopped);
}
#endif

TEST(PanicReport, GoesToTheLogOrElseToStandardError) {
  std::vector<std::string> logged;
  std::vector<std::string> printed;
  const auto log = [&](std::string_view text) { logged.emplace_back(text); };
  const auto print = [&](std::string_view text) { printed.emplace_back(text); };
  const LogFacility standard(LogFilter::parse(kDefaultLogFilter), LogPipe{nullptr, false}, false);
  report_internal_error("a thread of x: boom", &standard, log, print);
  EXPECT_EQ(logged, std::vector<std::string>{"internal error: a thread of x: boom"});

  const LogFacility off(LogFilter::parse("off"), LogPipe{nullptr, false}, false);
  report_internal_error("main: boom", &off, log, print);
  report_internal_error("main: bang", nullptr, log, print);
  EXPECT_EQ(printed, (std::vector<std::string>{"tolvane: internal error: main: boom\n",
                                               "tolvane: internal error: main: bang\n"}));
  EXPECT_EQ(logged.size(), 1u);
}

// --- Files ------------------------------------------------------------------------------------

using LogFiles = LogFolder;

TEST_F(LogFiles, OldNamesAreCopiedOnceAndTheCopiesMoveOnWithTheRotation) {
  fs::create_directories(logs());
  write_file(old_log_file_name(logs(), 0), "old current\n");
  write_file(old_log_file_name(logs(), 1), "old one\n");
  write_file(old_log_file_name(logs(), 2), "old two\n");

  LoggerState state;
  ASSERT_TRUE(set_up_log_file(state, dirs()));
  EXPECT_EQ(read_file(logs() / "tolvane.1.log"), "old current\n");
  EXPECT_EQ(read_file(logs() / "tolvane.2.log"), "old one\n");
  EXPECT_EQ(read_file(logs() / "tolvane.log"), "");
  EXPECT_EQ(read_file(logs() / ".tolvane-log-migration"), "Previous log names imported; originals retained.\n");
  EXPECT_EQ(kLogMigrationText.size(), 49u);
  EXPECT_EQ(read_file(logs() / "brindle-launcher.log"), "old current\n");
  EXPECT_EQ(read_file(logs() / "brindle-launcher.1.log"), "old one\n");
  EXPECT_EQ(read_file(logs() / "brindle-launcher.2.log"), "old two\n");

  // With the marker in place new old-name files are left alone.
  write_file(old_log_file_name(logs(), 0), "appeared later\n");
  ASSERT_TRUE(import_old_logs(logs()));
  EXPECT_FALSE(fs::exists(logs() / "tolvane.log") && read_file(logs() / "tolvane.log") == "appeared later\n");
}

TEST_F(LogFiles, AnImportKeepsExistingGenerationsAndSkipsFoldersAndLinks) {
  fs::create_directories(logs());
  fs::create_directory(old_log_file_name(logs(), 0));
  write_file(old_log_file_name(logs(), 1), "old one\n");
  write_file(log_file_name(logs(), 1), "mine\n");
  write_file(old_log_file_name(logs(), 2), "old two\n");
  ASSERT_TRUE(import_old_logs(logs()));
  EXPECT_FALSE(fs::exists(log_file_name(logs(), 0)));
  EXPECT_EQ(read_file(log_file_name(logs(), 1)), "mine\n");
  EXPECT_EQ(read_file(log_file_name(logs(), 2)), "old two\n");
  EXPECT_TRUE(fs::exists(logs() / kLogMigrationMarker));
}

#ifndef _WIN32
TEST_F(LogFiles, AnOldNameThatIsALinkIsNotFollowed) {
  fs::create_directories(logs());
  write_file(dir_ / "secret", "not a log\n");
  fs::create_symlink(dir_ / "secret", old_log_file_name(logs(), 0));
  ASSERT_TRUE(import_old_logs(logs()));
  EXPECT_FALSE(fs::exists(log_file_name(logs(), 0)));
}
#endif

TEST_F(LogFiles, ThreeStartsKeepThreeGenerations) {
  for (const char* run : {"first\n", "second\n", "third\n"}) {
    LoggerState state;
    ASSERT_TRUE(set_up_log_file(state, dirs()));
    std::lock_guard lock(state.mutex);
    write_log_record(state, run);
  }
  EXPECT_EQ(read_file(logs() / "tolvane.2.log"), "first\n");
  EXPECT_EQ(read_file(logs() / "tolvane.1.log"), "second\n");
  EXPECT_EQ(read_file(logs() / "tolvane.log"), "third\n");
}

TEST_F(LogFiles, AFailureNamesTheLogsFolder) {
  fs::create_directories(dirs().data);
  write_file(logs(), "a file where the folder should be");
  LoggerState state;
  Result<fs::path> opened = set_up_log_file(state, dirs());
  ASSERT_FALSE(opened);
  EXPECT_TRUE(opened.error().starts_with(platform::path_text(logs()) + ": ")) << opened.error();
  EXPECT_EQ(state.file, nullptr);
}

}  // namespace
}  // namespace tolvane::launcher
