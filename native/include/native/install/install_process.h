#pragma once
// The program checks and hand-overs around an install: whether an installed app is running
// (tasklist), opening a web address or revealing a file for the person at the computer, and
// starting programs on the host from inside a Flatpak sandbox.

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "native/http/proxy.h"
#include "base/result.h"
#include "platform/environment.h"

namespace tolvane::native {

// run_and_wait's shape, so that tests can stand in for tasklist.
using WaitingRunner = std::function<Result<std::string>(std::string_view program, const std::vector<std::string>& args,
                                                        std::chrono::nanoseconds limit)>;

// The tasklist arguments that list the processes of one image name as CSV without a header.
std::vector<std::string> tasklist_arguments(std::string_view image_name);

// True when a line of tasklist's CSV output names `image_name` in its first field, compared
// exactly apart from ASCII case.
bool tasklist_lists(std::string_view output, std::string_view image_name);

// True when a process runs whose image name is the last component of `location`. Any failure
// (no file name, not UTF-8, tasklist failing or taking more than 5 seconds) answers false.
bool is_running(std::string_view location);
bool is_running(std::string_view location, const WaitingRunner& run);

// Opens an absolute http or https address for the user. Anything else is logged and refused with
// "{} isn't a web address".
Result<void> open_in_file_manager(std::string_view address);

// Shows the file selected in its folder. A path that is not UTF-8, holds a double quote or does
// not exist is refused with "{} isn't a usable path".
Result<void> open_path(std::string_view path);

// True when "FLATPAK_ID" is set (even empty) or "/.flatpak-info" exists.
bool inside_flatpak(const platform::EnvironmentLookup& environment = platform::environment_variable);

}  // namespace tolvane::native
