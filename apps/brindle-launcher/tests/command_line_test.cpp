/*
 * Checks that the command line's switches are recognised only in their exact spelling, and pins
 * the version text, newline included.
 */
#include "command_line.h"

#include <gtest/gtest.h>

namespace tolvane::launcher {
namespace {

TEST(CommandLine, SwitchesMatchExactlyAnywhere) {
  struct Case {
    std::vector<std::string> args;
    bool version;
    bool hidden;
  };
  // The last case holds near misses: wrong case, a single dash, an attached value and a missing
  // dash all leave both flags false.
  const Case cases[] = {
      {{}, false, false},           {{"-V"}, true, false},
      {{"--version"}, true, false}, {{"--hidden", "extra", "--version"}, true, true},
      {{"--hidden"}, false, true},  {{"-v", "--VERSION", "-version", "--hidden=1", "V"}, false, false},
  };
  for (const Case& c : cases) {
    const CommandLine line = parse_command_line(c.args);
    EXPECT_EQ(line.print_version, c.version) << testing::PrintToString(c.args);
    EXPECT_EQ(line.hidden, c.hidden) << testing::PrintToString(c.args);
  }
}

TEST(CommandLine, VersionText) { EXPECT_EQ(version_text(), "tolvane 0.4.1\n"); }

}  // namespace
}  // namespace tolvane::launcher
