// Tolvane's entry: the start-up steps of run_program with the program's real pieces.

#include <string>
#include <vector>

#include "log_targets.h"
#include "platform/console.h"
#include "platform/panic.h"
#include "program_parts.h"

int main(int argc, char** argv) {
  tolvane::platform::attach_parent_console();
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  try {
    return tolvane::launcher::run_program(args, tolvane::launcher::program_parts());
  } catch (...) {
    // An error that escapes the main thread ends the process, reported like any other panic.
    tolvane::platform::report_panic(tolvane::platform::describe_current_exception("the main thread"),
                                    tolvane::launcher::kLogTarget);
    return tolvane::launcher::kExitFailure;
  }
}
