#pragma once
// The program's switches. Anything it does not know is ignored.

#include <string>
#include <string_view>
#include <vector>

namespace tolvane::launcher {

struct CommandLine {
  bool print_version = false;  // "-V" or "--version": print the version and end
  bool hidden = false;         // "--hidden": start with the window hidden (the log-in item)
  // "--decode-pictures": the window's picture decoder, a child of the window's own process that
  // answers on its standard streams; nothing else of the program starts.
  bool decode_pictures = false;
};

inline constexpr std::string_view kDecodePicturesSwitch = "--decode-pictures";

// The arguments after the program path; switches match exactly, anywhere in the list.
CommandLine parse_command_line(const std::vector<std::string>& args);

// What "-V" prints, line end included.
std::string version_text();

}  // namespace tolvane::launcher
