// Tolvane's entry: the start-up steps of run_program with the program's real pieces.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "command_line.h"
#include "log_targets.h"
#include "platform/console.h"
#include "platform/panic.h"
#include "platform/thread.h"
#include "program_parts.h"
#include "ui/toolkit/picture_decoder.h"

namespace {

// The sanitizer build ends through the exit handlers, where LeakSanitizer looks for leaks, once
// the worker threads have ended; the released program never waits for them.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kEndThroughExitHandlers = true;
#else
constexpr bool kEndThroughExitHandlers = false;
#endif
// How long the sanitizer build waits for its threads (a job may be finishing a download).
constexpr std::chrono::seconds kThreadEndWait{30};

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  // The window's picture decoder keeps its standard streams as its parent made them.
  if (tolvane::launcher::parse_command_line(args).decode_pictures) return tolvane::ui::serve_picture_requests();
  tolvane::platform::attach_parent_console();
  int code = tolvane::launcher::kExitFailure;
  try {
    code = tolvane::launcher::run_program(args, tolvane::launcher::program_parts());
  } catch (...) {
    // An error that escapes the main thread ends the process, reported like any other panic.
    tolvane::platform::report_panic(tolvane::platform::describe_current_exception("the main thread"),
                                    tolvane::launcher::log_targets::kProgram);
  }
  std::fflush(nullptr);
  if (kEndThroughExitHandlers && tolvane::platform::wait_for_detached_threads(kThreadEndWait)) return code;
  // Worker threads are never joined and may still use the libraries' process-wide state (the
  // start-up scan, a refresh): the process ends here, with them, before any of that state is
  // destroyed under them. The log file is unbuffered; the standard streams are flushed.
  std::_Exit(code);
}
