/*
 * Checks how child programs are started, fed, read and ended. The command line tests only compare
 * strings and run on every system. The others start a small helper program whose first argument
 * picks what it does, such as exiting with a code, printing its arguments or sleeping. child
 * builds such a command and run_ok runs it to its end, after which the tests look at the exit
 * status, the captured output and the time taken. Detached starts are tested through a file that
 * the child leaves behind.
 */
#include <gtest/gtest.h>

#include <thread>

#include "hex.h"
#include "platform/process.h"
#include "test_helpers.h"

namespace tolvane::platform {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::child_program;
using test::hex;
using test::ScopedEnv;
using test::TempFolder;

// The first argument names the helper's task; callers change the other fields of the command
// before running it.
Command child(std::vector<Argument> args) {
  Command command;
  command.program = child_program();
  command.args = std::move(args);
  return command;
}

// Only a failure of run_process itself fails the test here. A child that exits with an error or
// runs out of time is still an outcome, which the caller has to check.
ProcessOutcome run_ok(const Command& command, std::chrono::milliseconds timeout = 60s) {
  auto outcome = run_process(command, timeout);
  EXPECT_TRUE(outcome.ok()) << outcome.error();
  return outcome.ok() ? std::move(*outcome) : ProcessOutcome{};
}

// --- Command lines (pure) ----------------------------------------------------------------

TEST(WindowsCommandLine, QuotesEachArgumentForCommandLineToArgvW) {
  const std::pair<std::string, std::string> cases[] = {
      {"plain", "plain"},
      {"", "\"\""},
      {"two words", "\"two words\""},
      {"tab\there", "\"tab\there\""},
      {"new\nline", "\"new\nline\""},
      {"say \"hi\"", "\"say \\\"hi\\\"\""},
      {"\"", "\"\\\"\""},
      {"C:\\Program Files\\", "\"C:\\Program Files\\\\\""},
      {"C:\\plain\\", "C:\\plain\\"},
      {"a\\\\b", "a\\\\b"},
      {"a\\\"b", "\"a\\\\\\\"b\""},
      {"\\\\server\\share\\a b\\\\", "\"\\\\server\\share\\a b\\\\\\\\\""},
      {"%PATH%^&|<>", "%PATH%^&|<>"},
  };
  for (const auto& [argument, quoted] : cases) EXPECT_EQ(quote_windows_argument(argument), quoted) << argument;
}

TEST(WindowsCommandLine, QuotesTheProgramOnlyWhenNeededAndKeepsRawArguments) {
  EXPECT_EQ(windows_command_line("msiexec", {"/i", "C:\\a b\\x.msi", "/passive"}).value(),
            "msiexec /i \"C:\\a b\\x.msi\" /passive");
  EXPECT_EQ(windows_command_line("C:\\Program Files\\T\\t.exe", {}).value(), "\"C:\\Program Files\\T\\t.exe\"");
  // A verbatim argument goes in without further quoting, here with quotes in its middle, where
  // normal quoting wouldn't put them.
  EXPECT_EQ(windows_command_line("explorer", {Argument::verbatim("/select,\"C:\\a b\\c.txt\"")}).value(),
            "explorer /select,\"C:\\a b\\c.txt\"");
  // A program's name can't contain a quote, as there is no way to escape one in that place.
  EXPECT_FALSE(windows_command_line("C:\\bad\"name.exe", {}).ok());
  // The length of 3 keeps the zero byte in the string. In a command line that byte would end the
  // text early, so it is refused.
  EXPECT_FALSE(windows_command_line("x", {std::string("a\0b", 3)}).ok());
}

// --- Running the child program -------------------------------------------------------------

TEST(Process, ReportsExitCodes) {
  for (std::uint32_t code : {0u, 3u, 1603u, 3010u, 255u}) {
    const auto outcome = run_ok(child({"exit", std::to_string(code)}));
    // Linux keeps only the low 8 bits of an exit code.
    const std::uint32_t expected = test::kWindows ? code : code & 0xFF;
    EXPECT_EQ(outcome.status, (ExitStatus{ExitStatus::Kind::Exited, expected})) << "code " << code;
    EXPECT_EQ(outcome.status.success(), code == 0);
    EXPECT_FALSE(outcome.timed_out);
  }
}

TEST(Process, KeepsAll32BitsOfAWindowsExitCode) {
  if (!test::kWindows) GTEST_SKIP() << "Windows only: Linux exit codes have 8 bits";
  // The last three codes have the top bit set and would turn negative in a signed 32-bit number.
  for (std::uint32_t code : {1603u, 3010u, 0x80070643u, 0xC0000005u, 0xFFFFFFFFu}) {
    const auto outcome = run_ok(child({"exit", std::to_string(code)}));
    EXPECT_EQ(outcome.status, (ExitStatus{ExitStatus::Kind::Exited, code})) << code;
  }
}

TEST(Process, ReportsADeathBySignalApartFromAnExit) {
  if (test::kWindows) GTEST_SKIP() << "Linux only: Windows has no signals";
  const auto outcome = run_ok(child({"signal", "15"}));
  // For a death by signal the code holds the signal's number, here 15.
  EXPECT_EQ(outcome.status, (ExitStatus{ExitStatus::Kind::Signaled, 15}));
  EXPECT_FALSE(outcome.status.success());
}

TEST(Process, PassesEveryArgumentUnchanged) {
  const std::vector<std::string> arguments = {
      "plain",
      "",
      "two words",
      "  leading and trailing  ",
      "say \"hi\"",
      "\"",
      "\\",
      "trailing\\",
      "C:\\Program Files\\",
      "a\\\\b",
      "a\\\"b",
      "\\\\server\\share\\a b\\\\",
      "tab\tand\nline",
      "%PATH% ^& | < > * ?",
      "\xC3\xBC \xD8\xB9\xD8\xB1\xD8\xA8\xD9\x8A \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80",
      "/select,C:\\x",
      "--hidden",
  };
  // Picks the helper's task; the arguments under test follow it.
  std::vector<Argument> args{"args"};
  std::string expected;
  for (const auto& a : arguments) {
    args.emplace_back(a);
    // In hex, a line break inside an argument can't be taken for the end of a line, and an empty
    // argument still shows as an empty line.
    expected += hex(a) + "\n";
  }
  const auto outcome = run_ok(child(args));
  EXPECT_TRUE(outcome.status.success());
  EXPECT_EQ(outcome.output, expected);
}

TEST(Process, PassesARawArgumentAsWritten) {
  // Explorer reads "/select,"C:\a b\c.txt"" itself; CommandLineToArgvW drops the quotes.
  const auto outcome = run_ok(child({"args", Argument::verbatim("/select,\"C:\\a b\\c.txt\""), "next"}));
  // Linux hands the argument over as a separate string, so its quotes survive.
  const std::string seen = test::kWindows ? "/select,C:\\a b\\c.txt" : "/select,\"C:\\a b\\c.txt\"";
  EXPECT_EQ(outcome.output, hex(seen) + "\n" + hex("next") + "\n");
}

TEST(Process, CapturesStandardOutputAndErrorApart) {
  const auto outcome = run_ok(child({"stderr", "it went wrong", "1"}));
  EXPECT_EQ(outcome.status.code, 1u);
  EXPECT_EQ(outcome.output, "");
  EXPECT_EQ(outcome.error_output, "it went wrong");
}

TEST(Process, DrainsLargeOutputOnBothPipesAtOnce) {
  // Far more than a pipe holds. If one pipe were read to its end before the other, the child would
  // block on the full one and both sides would wait for each other.
  constexpr std::size_t kBytes = 3 * 1024 * 1024;
  const auto outcome = run_ok(child({"spew", std::to_string(kBytes)}));
  EXPECT_TRUE(outcome.status.success());
  EXPECT_EQ(outcome.output.size(), kBytes);
  EXPECT_EQ(outcome.error_output.size(), kBytes);
  EXPECT_EQ(outcome.output.find_first_not_of('o'), std::string::npos);
  EXPECT_EQ(outcome.error_output.find_first_not_of('e'), std::string::npos);
}

TEST(Process, KeepsOnlyTheCaptureLimitButLetsTheChildFinish) {
  // The limit of 1000 bytes applies to each stream by itself.
  auto outcome = run_process(child({"spew", std::to_string(1024 * 1024)}), 60s, 1000);
  ASSERT_TRUE(outcome.ok()) << outcome.error();
  // The output beyond the limit still has to be read and dropped, or the child would block on a
  // full pipe and run into the time limit.
  EXPECT_TRUE(outcome->status.success());
  EXPECT_FALSE(outcome->timed_out);
  EXPECT_EQ(outcome->output, std::string(1000, 'o'));
  EXPECT_EQ(outcome->error_output, std::string(1000, 'e'));
}

TEST(Process, WritesGivenInputAndClosesIt) {
  Command command = child({"echo-stdin"});
  command.input = InputMode::Data;
  // The pattern repeats every 251 bytes and runs through the values 0 to 250, including zero bytes
  // and line ends. A changed line end or a lost block would therefore show up.
  for (std::size_t i = 0; i < 1024 * 1024; ++i) command.input_data += static_cast<char>(i * 7 % 251);
  auto outcome = run_ok(command);
  EXPECT_TRUE(outcome.status.success());
  // Compared inside EXPECT_TRUE so that a failure prints the size and not a megabyte of bytes.
  EXPECT_TRUE(outcome.output == command.input_data) << "got " << outcome.output.size() << " bytes";

  // By default the child reads the null device: an immediate end of file.
  outcome = run_ok(child({"echo-stdin"}), 10s);
  EXPECT_FALSE(outcome.timed_out);
  EXPECT_EQ(outcome.output, "");
}

TEST(Process, AChildThatIgnoresItsInputDoesNotStopTheRun) {
  Command command = child({"exit", "0"});
  command.input = InputMode::Data;
  // More than a pipe holds, so writing is still under way when the child exits. The broken pipe
  // that follows must not count as a failed run or end the test program.
  command.input_data = std::string(4 * 1024 * 1024, 'x');
  const auto outcome = run_ok(command, 20s);
  EXPECT_TRUE(outcome.status.success());
  EXPECT_FALSE(outcome.timed_out);
}

TEST(Process, AppliesEnvironmentChanges) {
  ScopedEnv kept("TOLVANE_TEST_KEPT", "kept value");
  ScopedEnv removed("TOLVANE_TEST_REMOVED", "should be gone");
  ScopedEnv replaced("TOLVANE_TEST_REPLACED", "old");
  // Runs the helper with the given changes and returns the variable as the child sees it, or
  // "<unset>" if it has none.
  auto env = [&](const std::string& name, std::vector<EnvironmentChange> changes) {
    Command command = child({"env", name});
    command.environment = std::move(changes);
    return run_ok(command).output;
  };
  const std::vector<EnvironmentChange> changes = {
      {"TOLVANE_TEST_REMOVED", std::nullopt},
      {"TOLVANE_TEST_REPLACED", "new"},
      {"TOLVANE_TEST_ADDED", "added \xC3\xBC"},
  };
  EXPECT_EQ(env("TOLVANE_TEST_KEPT", changes), "kept value");
  EXPECT_EQ(env("TOLVANE_TEST_REMOVED", changes), "<unset>");
  EXPECT_EQ(env("TOLVANE_TEST_REPLACED", changes), "new");
  EXPECT_EQ(env("TOLVANE_TEST_ADDED", changes), "added \xC3\xBC");
  // Without changes the child sees the old value again, so the earlier runs left this program's
  // own environment alone.
  EXPECT_EQ(env("TOLVANE_TEST_REMOVED", {}), "should be gone");
  // Later changes win over earlier ones.
  EXPECT_EQ(env("TOLVANE_TEST_ADDED", {{"TOLVANE_TEST_ADDED", "1"}, {"TOLVANE_TEST_ADDED", std::nullopt}}), "<unset>");

  Command bad = child({"exit", "0"});
  // An equals sign parts the name from the value in an environment entry, so it can't be part of
  // this name.
  bad.environment = {{"BAD=NAME", "x"}};
  EXPECT_FALSE(run_process(bad).ok());
}

TEST(Process, WindowsEnvironmentNamesIgnoreCase) {
  if (!test::kWindows) GTEST_SKIP() << "Windows only: Linux names are case-sensitive";
  ScopedEnv removed("TOLVANE_TEST_CASE", "present");
  Command command = child({"env", "TOLVANE_TEST_CASE"});
  // The name differs from the one set above only in case, yet has to remove it.
  command.environment = {{"tolvane_test_case", std::nullopt}};
  EXPECT_EQ(run_ok(command).output, "<unset>");
}

TEST(Process, StartsInTheGivenWorkingFolder) {
  TempFolder folder;
  const fs::path inside = folder.path() / "with space \xC3\xBC";
  fs::create_directories(inside);
  Command command = child({"cwd"});
  command.working_folder = inside;
  const auto outcome = run_ok(command);
  // The helper's output is taken as UTF-8, so that the "ü" in the folder's name doesn't depend on
  // the system's code page.
  const std::u8string seen(outcome.output.begin(), outcome.output.end());
  // Compares the folders themselves and not their spelling, since the child may report the same
  // place through another path.
  EXPECT_TRUE(fs::equivalent(fs::path(seen), inside)) << outcome.output;
}

TEST(Process, KillsAChildThatOutlivesTheTimeLimit) {
  const auto begun = std::chrono::steady_clock::now();
  const auto outcome = run_ok(child({"sleep", "30000"}), 300ms);
  const auto took = std::chrono::steady_clock::now() - begun;
  EXPECT_TRUE(outcome.timed_out);
  EXPECT_FALSE(outcome.status.success());
  EXPECT_GE(took, 300ms);
  EXPECT_LT(took, 10s);
  if (!test::kWindows) {
    // Signal 9 can't be caught or ignored, so the child has no way to outlast the limit.
    EXPECT_EQ(outcome.status, (ExitStatus{ExitStatus::Kind::Signaled, 9}));
  }
}

TEST(Process, DoesNotWaitLongForAGrandchildThatKeepsThePipes) {
  const auto begun = std::chrono::steady_clock::now();
  const auto outcome = run_ok(child({"orphan", "6000"}), 30s);
  const auto took = std::chrono::steady_clock::now() - begun;
  EXPECT_TRUE(outcome.status.success());
  EXPECT_FALSE(outcome.timed_out);
  EXPECT_EQ(outcome.output, "started");
  // Below the 6000 ms given to the helper, so waiting for the grandchild to let go of the pipes
  // would fail this check.
  EXPECT_LT(took, 5s);
}

TEST(Process, FindsAProgramByNameThroughTheSearchPath) {
  const fs::path folder = child_program().parent_path();
  // Windows also looks in the starting program's own folder, and adds ".exe".
  const auto old_path = test::get_env("PATH");
  // The helper's folder goes in front and the old value stays behind it, so that other programs
  // can still be found.
  ScopedEnv path("PATH", folder.string() + (test::kWindows ? ";" : ":") + old_path.value_or(""));
  Command command;
  command.program = "platform_test_child";
  command.args = {"exit", "3"};
  EXPECT_EQ(run_ok(command).status.code, 3u);
}

TEST(Process, ReportsAProgramThatCannotStart) {
  TempFolder folder;
  // One program is given by its full path and the other by a bare name, which has to be searched
  // for; both must fail, in a normal and in a detached start.
  for (const fs::path& program : {folder.path() / "missing-program", fs::path("tolvane-no-such-program")}) {
    Command command;
    command.program = program;
    auto outcome = run_process(command, 10s);
    ASSERT_FALSE(outcome.ok()) << program.string();
    EXPECT_FALSE(outcome.error().empty());
    EXPECT_FALSE(start_detached_process(command).ok()) << program.string();
  }
  Command empty;
  // A command without a program is refused.
  EXPECT_FALSE(run_process(empty).ok());
}

TEST(Process, InheritedStreamsAreAllowed) {
  Command command = child({"exit", "0"});
  // Gives each stream a mode other than a captured pipe, and the run still has to end normally.
  command.input = InputMode::Inherit;
  command.output = OutputMode::Inherit;
  command.error_output = OutputMode::Null;
  const auto outcome = run_ok(command);
  EXPECT_TRUE(outcome.status.success());
  EXPECT_EQ(outcome.output, "");
}

TEST(Process, DetachedStartReturnsAtOnceAndTheChildRunsOn) {
  TempFolder folder;
  const fs::path marker = folder.path() / "detached-done";
  const auto begun = std::chrono::steady_clock::now();
  // Arguments are passed as UTF-8, whereas path::string() may use another encoding on Windows.
  const std::u8string marker_text = marker.u8string();
  ASSERT_TRUE(
      start_detached_process(child({"touch", std::string(marker_text.begin(), marker_text.end()), "2000"})).ok());
  // The child needs 2 seconds; the start does not wait for it.
  EXPECT_LT(std::chrono::steady_clock::now() - begun, 1500ms);
  // Shows that the child was still at work when the start returned.
  EXPECT_FALSE(fs::exists(marker));
  // Ends the wait below if the child never makes its file, so the test fails and doesn't hang.
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while (!fs::exists(marker) && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(20ms);
  EXPECT_TRUE(fs::exists(marker));
  // Give the child time to close the file before the folder goes.
  std::this_thread::sleep_for(200ms);
}

}  // namespace
}  // namespace tolvane::platform
