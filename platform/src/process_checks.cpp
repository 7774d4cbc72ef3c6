// What a command must be for any system to start it; pure, so tested on every system.

#include "process_checks.h"

#include <string>

#include "platform/path_text.h"

namespace tolvane::platform {
namespace {

// The search covers the view's full length, so it finds a NUL inside the text, where a C string
// function would stop.
bool has_nul(std::string_view text) { return text.find('\0') != std::string_view::npos; }

}  // namespace

// Checks run from the program to the working folder, and the first failure is the one reported.
Result<void> check_command(const Command& command) {
  const std::string program = path_text(command.program);
  if (program.empty()) return make_error("no program given");
  if (has_nul(program)) return make_error("the program's name holds a NUL character");
  for (const auto& arg : command.args) {
    if (has_nul(arg.text)) return make_error("an argument holds a NUL character");
  }
  for (const auto& change : command.environment) {
    // With "A=B" as a name and "1" as its value, the entry "A=B=1" would be read as A holding
    // "B=1".
    if (change.name.empty() || change.name.find('=') != std::string::npos || has_nul(change.name)) {
      return make_error("\"" + change.name + "\" isn't a usable environment variable name");
    }
    if (change.value && has_nul(*change.value)) return make_error("an environment value holds a NUL character");
  }
  if (command.working_folder && has_nul(path_text(*command.working_folder))) {
    return make_error("the working folder holds a NUL character");
  }
  return {};
}

}  // namespace tolvane::platform
