#pragma once
// Child processes: started directly (never through a shell), without a console window on
// Windows, with their standard streams connected to nothing, to this process's own streams, or
// to pipes that are read (and written) without deadlock.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace tolvane::platform {

// One argument of a command.
struct Argument {
  Argument(std::string value) : text(std::move(value)) {}  // NOLINT: implicit by design
  Argument(const char* value) : text(value) {}             // NOLINT
  Argument(std::string_view value) : text(value) {}        // NOLINT

  // On Windows the text goes onto the command line exactly as written, without quoting (for
  // programs that parse their command line themselves, such as Explorer's "/select,"...").
  // On Linux it is an ordinary argument.
  static Argument verbatim(std::string value) {
    Argument a(std::move(value));
    a.raw = true;
    return a;
  }

  std::string text;
  bool raw = false;

  friend bool operator==(const Argument&, const Argument&) = default;
};

// Sets (value present) or removes (no value) one variable in the child's environment.
struct EnvironmentChange {
  std::string name;
  std::optional<std::string> value;
};

enum class InputMode {
  Null,     // the null device
  Inherit,  // this process's standard input
  Data,     // Command::input_data, then end of file
};

enum class OutputMode {
  Null,     // the null device
  Inherit,  // this process's own stream
  Capture,  // read into memory (see run_process)
};

struct Command {
  // A path, or a name without a folder that the system looks up through the search path (on
  // Windows also in the program's folder and the system folders, ".exe" added when missing).
  std::filesystem::path program;
  std::vector<Argument> args;
  std::optional<std::filesystem::path> working_folder;  // none: this process's current folder
  std::vector<EnvironmentChange> environment;           // applied in order to a copy of ours
  InputMode input = InputMode::Null;
  std::string input_data;
  OutputMode output = OutputMode::Capture;
  OutputMode error_output = OutputMode::Capture;
};

struct ExitStatus {
  enum class Kind {
    Exited,    // `code` is the exit code: all 32 bits on Windows (e.g. 3010, 0xC0000005), 0..255 on Linux
    Signaled,  // Linux only: ended by signal number `code`
  };
  Kind kind = Kind::Exited;
  std::uint32_t code = 0;

  bool success() const { return kind == Kind::Exited && code == 0; }
  friend bool operator==(const ExitStatus&, const ExitStatus&) = default;
};

struct ProcessOutcome {
  ExitStatus status;
  // The time limit was reached: the child was killed and `status` is what the kill left.
  bool timed_out = false;
  // Captured bytes of standard output and standard error, at most the capture limit each.
  std::string output;
  std::string error_output;
};

inline constexpr std::size_t kDefaultCaptureLimit = 8 * 1024 * 1024;

// Starts `command` and waits until it ends, or kills it once `timeout` has passed. Captured
// streams are drained to the end; bytes beyond `capture_limit` are read and dropped, so a
// talkative child never blocks. Output still arriving 2 seconds after the child ended (from a
// grandchild that kept the pipe) is not waited for. The error is the system's text when the
// program cannot be started or waited for.
Result<ProcessOutcome> run_process(const Command& command,
                                   std::optional<std::chrono::milliseconds> timeout = std::nullopt,
                                   std::size_t capture_limit = kDefaultCaptureLimit);

// Starts `command` with every standard stream on the null device and returns at once; the child
// is left alone and collected when it ends. The error is the system's text.
Result<void> start_detached_process(const Command& command);

// Quotes one argument so that CommandLineToArgvW and the C runtime read it back unchanged.
std::string quote_windows_argument(std::string_view argument);

// The Windows command line for `program` and `args`: the program (in double quotes when it holds
// blanks or is empty), then each argument quoted by quote_windows_argument, or as written when
// raw, separated by one space. Fails for a program containing a double quote and for NULs.
Result<std::string> windows_command_line(std::string_view program, const std::vector<Argument>& args);

}  // namespace tolvane::platform
