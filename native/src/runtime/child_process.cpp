/*
 * Starts other programs, either waiting for their captured output or leaving them to run alone,
 * and words the failures for display. It also names the host platform. Captured text passes
 * through to_valid_utf8, since a child may write bytes in any encoding.
 */
#include "native/runtime/child_process.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>

#include "base/trim.h"
#include "base/utf8.h"

namespace tolvane::native {

namespace {

// Codes with the top bit set are shown in hex, the usual form of Windows status codes: 3221225477
// reads "0xC0000005", while 1 stays "1".
std::string exit_code_text(std::uint32_t code) {
  if ((code & 0x80000000u) != 0) {
    char hex[16];
    std::snprintf(hex, sizeof(hex), "0x%X", static_cast<unsigned>(code));
    return hex;
  }
  return std::to_string(code);
}

}  // namespace

Result<std::string> run_and_wait(std::string_view program, const std::vector<std::string>& args,
                                 std::chrono::nanoseconds limit) {
  platform::Command command;
  // Going through u8string makes the path read the bytes as UTF-8; a plain char string would be
  // taken in the system code page on Windows.
  command.program = std::filesystem::path(std::u8string(program.begin(), program.end()));
  for (const std::string& arg : args) command.args.emplace_back(arg);
  command.input = platform::InputMode::Null;
  command.output = platform::OutputMode::Capture;
  command.error_output = platform::OutputMode::Capture;

  const auto timeout = std::chrono::duration_cast<std::chrono::milliseconds>(limit);
  Result<platform::ProcessOutcome> outcome = platform::run_process(command, timeout);
  const std::string name(program);
  if (!outcome) return make_error("couldn't start " + name + " (" + outcome.error() + ")");
  if (outcome->timed_out) {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(limit).count();
    return make_error(name + " didn't finish within " + std::to_string(seconds) + " seconds");
  }
  // On success only standard output is returned. On failure the child's own error text comes
  // first, and the exit code or signal is named only when that text is blank.
  if (outcome->status.success()) return to_valid_utf8(outcome->output);
  const std::string error_text = to_valid_utf8(outcome->error_output);
  const std::string_view trimmed = trim_unicode_whitespace(error_text);
  if (!trimmed.empty()) return make_error(std::string(trimmed));
  const std::string status = outcome->status.kind == platform::ExitStatus::Kind::Exited
                                 ? "exit code: " + exit_code_text(outcome->status.code)
                                 : "signal: " + std::to_string(outcome->status.code);
  return make_error(name + " failed (" + status + ")");
}

// Overrides whatever streams and input the caller had set, because nobody stays to feed or read
// the child. Success means only that it started.
Result<void> start_and_leave(platform::Command command) {
  command.input = platform::InputMode::Null;
  command.input_data.clear();
  command.output = platform::OutputMode::Null;
  command.error_output = platform::OutputMode::Null;
  if (Result<void> started = platform::start_detached_process(command); !started) {
    return make_error("couldn't start it (" + started.error() + ")");
  }
  return {};
}

std::string platform_label(model::HostPlatform platform) {
  // macOS is named without a processor; other systems get both parts, with a fallback for an empty
  // name.
  if (platform.os == model::HostOs::MacOs) return "macOS";
  const std::string_view os = model::host_os_name(platform.os);
  const std::string_view arch = model::host_arch_name(platform.arch);
  return std::string(os.empty() ? "unsupported system" : os) + " " +
         std::string(arch.empty() ? "unknown processor" : arch);
}

}  // namespace tolvane::native
