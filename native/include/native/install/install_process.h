#pragma once
// The program check around an install: whether an installed app is running (tasklist).

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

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

}  // namespace tolvane::native
