// Command checks and Windows command-line quoting; pure, so tested on every system.

#include "platform/process.h"

#include "platform/path_text.h"
#include "process_checks.h"

namespace tolvane::platform {
namespace {

bool has_nul(std::string_view text) { return text.find('\0') != std::string_view::npos; }

}  // namespace

Result<void> check_command(const Command& command) {
  const std::string program = path_text(command.program);
  if (program.empty()) return make_error("no program given");
  if (has_nul(program)) return make_error("the program's name holds a NUL character");
  for (const auto& arg : command.args) {
    if (has_nul(arg.text)) return make_error("an argument holds a NUL character");
  }
  for (const auto& change : command.environment) {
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

std::string quote_windows_argument(std::string_view argument) {
  if (!argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string_view::npos) {
    return std::string(argument);
  }
  // Backslashes are literal unless they precede a double quote: then each is doubled, and the
  // quote itself is escaped. Those before the closing quote are doubled as well.
  std::string out = "\"";
  std::size_t backslashes = 0;
  for (char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    if (c == '"') {
      out.append(2 * backslashes + 1, '\\');
    } else {
      out.append(backslashes, '\\');
    }
    backslashes = 0;
    out += c;
  }
  out.append(2 * backslashes, '\\');
  out += '"';
  return out;
}

Result<std::string> windows_command_line(std::string_view program, const std::vector<Argument>& args) {
  // The program's name follows simpler rules: it ends at the next quote or blank, and
  // backslashes have no special meaning, so it can only be put in quotes.
  if (program.find('"') != std::string_view::npos) return make_error("the program's name holds a double quote");
  if (has_nul(program)) return make_error("the program's name holds a NUL character");
  const bool quoted = program.empty() || program.find_first_of(" \t") != std::string_view::npos;
  std::string line;
  if (quoted) line += '"';
  line += program;
  if (quoted) line += '"';
  for (const auto& arg : args) {
    if (has_nul(arg.text)) return make_error("an argument holds a NUL character");
    line += ' ';
    line += arg.raw ? arg.text : quote_windows_argument(arg.text);
  }
  return line;
}

}  // namespace tolvane::platform
