#pragma once
// Other programs the backend runs: to wait for an answer, or to set going and leave alone. The
// platform's process service reads both output pipes to their end (bytes past 8 MiB are dropped,
// never left in the pipe, so the child cannot block on it) and collects every child it starts.

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "model/asset_choice.h"
#include "platform/process.h"

namespace tolvane::native {

// Runs `program` hidden, input from nothing, both outputs captured, and waits up to `limit`.
// Exit code 0: the standard output as text (invalid UTF-8 replaced). Otherwise the error is the
// trimmed standard error text, or "{program} failed (exit code: {code})" when that is empty
// (codes with the high bit set in "0x" hexadecimal). A start failure gives "couldn't start
// {program} ({error})", the time limit "{program} didn't finish within {seconds} seconds" (the
// child is killed first).
Result<std::string> run_and_wait(std::string_view program, const std::vector<std::string>& args,
                                 std::chrono::nanoseconds limit);

// Starts `command` with every standard stream on the null device, whatever it asked for, and
// returns at once; the child is collected when it ends. Error: "couldn't start it ({error})".
Result<void> start_and_leave(platform::Command command);

// "macOS", or the system and the architecture, e.g. "Windows x64", "Linux ARM64".
std::string platform_label(model::HostPlatform platform);

}  // namespace tolvane::native
