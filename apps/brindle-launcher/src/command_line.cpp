/*
 * Turns the arguments into independent flags in one pass, so switches combine in whatever order
 * they come and repeating one changes nothing.
 */
#include "command_line.h"

namespace tolvane::launcher {

CommandLine parse_command_line(const std::vector<std::string>& args) {
  CommandLine line;
  for (const std::string& arg : args) {
    if (arg == "-V" || arg == "--version") line.print_version = true;
    if (arg == "--hidden") line.hidden = true;
    if (arg == kDecodePicturesSwitch) line.decode_pictures = true;
  }
  return line;
}

std::string version_text() { return "tolvane " TOLVANE_VERSION "\n"; }

}  // namespace tolvane::launcher
