/*
 * Runs a real helper program as a child process and checks what comes back: its output, or the
 * text a failure is turned into. The helper's first argument picks its behaviour, so each case is
 * set up by its argument list alone. One group waits for the child, another starts it and leaves
 * it, and the last turns platform values into labels without any process.
 */
#include "native/runtime/child_process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/known_folders.h"

namespace tolvane::native {
namespace {

using namespace std::chrono_literals;

// The platform tests' helper program, built with the tree (see its source for what it does).
std::string child_program() {
  // The helper is found from this test's own path: for build/native/tests, two steps up give
  // build, then platform/platform_test_child is added, with .exe only if this program has it.
  const Result<std::filesystem::path> self = platform::executable_path();
  EXPECT_TRUE(self) << self.error();
  std::filesystem::path child = self->parent_path().parent_path() / "platform" / "platform_test_child";
  if (self->extension() == ".exe") child += ".exe";
  const std::u8string text = child.u8string();
  return std::string(text.begin(), text.end());
}

TEST(RunAndWait, AnswersWithStandardOutputOrTheFailure) {
  const std::string child = child_program();
  Result<std::string> printed = run_and_wait(child, {"env", "TOLVANE_SURELY_UNSET"}, 20s);
  ASSERT_TRUE(printed) << printed.error();
  EXPECT_EQ(printed->substr(0, 7), "<unset>");

  // Trimmed stderr text is the whole error when there is any, so exit code 5 goes unmentioned.
  // With a silent child, as in the next case, the program and its exit code are named instead.
  EXPECT_EQ(run_and_wait(child, {"stderr", "  access denied \n", "5"}, 20s).error(), "access denied");
  EXPECT_EQ(run_and_wait(child, {"exit", "3"}, 20s).error(), child + " failed (exit code: 3)");
  // Exit codes only Windows keeps whole; elsewhere they end up in 0..255.
  Result<std::string> high = run_and_wait(child, {"exit", "3221225477"}, 20s);
  ASSERT_FALSE(high);
  const bool windows = child.ends_with(".exe");
  // 3221225477 is 0xC0000005; its low eight bits alone are 0x05, hence 5 outside Windows.
  EXPECT_EQ(high.error(), child + (windows ? " failed (exit code: 0xC0000005)" : " failed (exit code: 5)"));
}

TEST(RunAndWait, OutputIsCappedButTheChildNeverBlocks) {
  // 9 MiB to each stream: the child must end, and 8 MiB of its output comes back.
  Result<std::string> out = run_and_wait(child_program(), {"spew", std::to_string(9 * 1024 * 1024)}, 60s);
  ASSERT_TRUE(out) << out.error();
  // 8388608 is 8 * 1024 * 1024: the ninth MiB was left out of the result without failing the run.
  EXPECT_EQ(out->size(), 8388608u);
  EXPECT_EQ(out->find_first_not_of('o'), std::string::npos);

  Result<std::string> nothing = run_and_wait(child_program(), {"spew", "0"}, 20s);
  ASSERT_TRUE(nothing) << nothing.error();
  EXPECT_EQ(*nothing, "");
}

TEST(RunAndWait, TimeLimitAndStartFailure) {
  const std::string child = child_program();
  EXPECT_EQ(run_and_wait(child, {"sleep", "30000"}, 1s).error(), child + " didn't finish within 1 seconds");
  Result<std::string> missing = run_and_wait("/no/such/program-tolvane", {}, 5s);
  ASSERT_FALSE(missing);
  // rfind with position 0 is a starts-with test; the system's wording inside the brackets differs
  // by platform.
  EXPECT_EQ(missing.error().rfind("couldn't start /no/such/program-tolvane (", 0), 0u) << missing.error();
}

TEST(StartAndLeave, StartFailureHasItsText) {
  platform::Command command;
  command.program = "/no/such/program-tolvane";
  Result<void> started = start_and_leave(command);
  ASSERT_FALSE(started);
  EXPECT_EQ(started.error().rfind("couldn't start it (", 0), 0u) << started.error();

  command.program = child_program();
  command.args = {"exit", "0"};
  command.output = platform::OutputMode::Capture;  // overridden: nothing to read it
  EXPECT_TRUE(start_and_leave(command));
}

TEST(PlatformLabel, NamesTheSystemAndProcessor) {
  struct Case {
    model::HostPlatform platform;
    const char* label;
  };
  const Case cases[] = {
      {{model::HostOs::Windows, model::HostArch::X64}, "Windows x64"},
      {{model::HostOs::Windows, model::HostArch::Arm64}, "Windows ARM64"},
      {{model::HostOs::MacOs, model::HostArch::Arm64}, "macOS"},
      {{model::HostOs::MacOs, model::HostArch::X64}, "macOS"},
      {{model::HostOs::Linux, model::HostArch::RiscV}, "Linux RISC-V"},
      {{model::HostOs::FreeBsd, model::HostArch::X64}, "FreeBSD x64"},
      {{model::HostOs::Linux, model::HostArch::X86}, "Linux x86"},
  };
  for (const Case& c : cases) EXPECT_EQ(platform_label(c.platform), c.label);
}

}  // namespace
}  // namespace tolvane::native
