#pragma once
// The program's switches. Anything it does not know is ignored.

#include <string>
#include <vector>

namespace tolvane::launcher {

struct CommandLine {
  bool print_version = false;  // "-V" or "--version": print the version and end
  bool hidden = false;         // "--hidden": start with the window hidden (the log-in item)
};

// The arguments after the program path; switches match exactly, anywhere in the list.
CommandLine parse_command_line(const std::vector<std::string>& args);

// What "-V" prints, line end included.
std::string version_text();

}  // namespace tolvane::launcher
