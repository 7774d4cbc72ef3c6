// Tolvane's entry: the start-up steps of run_program with the program's real pieces.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "log_targets.h"
#include "platform/console.h"
#include "platform/panic.h"
#include "program_parts.h"

int main(int argc, char** argv) {
  tolvane::platform::attach_parent_console();
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  int code = tolvane::launcher::kExitFailure;
  try {
    code = tolvane::launcher::run_program(args, tolvane::launcher::program_parts());
  } catch (...) {
    // An error that escapes the main thread ends the process, reported like any other panic.
    tolvane::platform::report_panic(tolvane::platform::describe_current_exception("the main thread"),
                                    tolvane::launcher::kLogTarget);
  }
  // Worker threads are never joined and may still use the libraries' process-wide state (the
  // start-up scan, a refresh): the process ends here, with them, before any of that state is
  // destroyed under them. The log file is unbuffered; the standard streams are flushed.
  std::fflush(nullptr);
  std::_Exit(code);
}
