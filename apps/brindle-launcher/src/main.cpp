// Tolvane's entry: read the command line, then open the window.

#include <cstdio>
#include <string>
#include <vector>

#include "command_line.h"
#include "platform/console.h"

int main(int argc, char** argv) {
  tolvane::platform::attach_parent_console();
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  const tolvane::launcher::CommandLine line = tolvane::launcher::parse_command_line(args);
  if (line.print_version) {
    std::fputs(tolvane::launcher::version_text().c_str(), stdout);
    std::fflush(stdout);
    return 0;
  }
  return 0;
}
