// Windows command-line quoting; pure, so tested on every system.

#include "platform/process.h"

namespace tolvane::platform {
namespace {

bool has_nul(std::string_view text) { return text.find('\0') != std::string_view::npos; }

}  // namespace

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
