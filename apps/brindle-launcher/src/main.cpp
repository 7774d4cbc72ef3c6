// Tolvane's entry: read the command line, then open the window.

#include <cstdio>
#include <string>
#include <vector>

#include "command_line.h"
#include "platform/console.h"
#include "window.h"

namespace {

// How long an idle window sleeps between frames. Input wakes it at once; the timed frame lets
// ImGui settle what the last input changed without spinning the processor.
constexpr double kIdleFrameSeconds = 0.5;

}  // namespace

int main(int argc, char** argv) {
  tolvane::platform::attach_parent_console();
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  const tolvane::launcher::CommandLine line = tolvane::launcher::parse_command_line(args);
  if (line.print_version) {
    std::fputs(tolvane::launcher::version_text().c_str(), stdout);
    std::fflush(stdout);
    return 0;
  }

  tolvane::launcher::WindowOptions options;
  options.hidden = line.hidden;
  auto window = tolvane::launcher::Window::open(options);
  if (!window) {
    std::fprintf(stderr, "%s\n", window.error().c_str());
    return 1;
  }
  while (!(*window)->should_close()) {
    (*window)->frame([] {});
    (*window)->wait_events(kIdleFrameSeconds);
  }
  return 0;
}
