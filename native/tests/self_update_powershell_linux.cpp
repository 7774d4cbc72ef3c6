// The hand-over to PowerShell, against a stand-in "powershell.exe" found through the search path
// that records its arguments and environment and never runs the script.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "native/self_update.h"
#include "test_files.h"
#include "testsupport/temp_dir.h"

namespace tolvane::native {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Sets a variable for the test's lifetime and restores it after.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedVariable() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

std::string wait_for_file(const fs::path& path) {
  for (int i = 0; i < 200 && !fs::exists(path); ++i) std::this_thread::sleep_for(50ms);
  return test_files::read_file(path);
}

TEST(SchedulePowershell, StartsTheHiddenCommandWithoutThePretendVersion) {
  testsupport::TempDir bin;
  const fs::path record = bin.path() / "record";
  const fs::path stand_in = test_files::write_file(
      bin.path(), "powershell.exe",
      "#!/bin/sh\n"
      "printf '%s\\n' \"$@\" > \"" + record.string() + ".tmp\"\n"
      "echo \"pretend=${BRINDLE_LAUNCHER_PRETEND_VERSION-unset}\" >> \"" + record.string() + ".tmp\"\n"
      "mv \"" + record.string() + ".tmp\" \"" + record.string() + "\"\n");
  fs::permissions(stand_in, fs::perms::owner_all);
  const char* path = std::getenv("PATH");
  ScopedVariable search("PATH", bin.path().string() + ":" + (path ? path : "/usr/bin:/bin"));
  ScopedVariable pretend("BRINDLE_LAUNCHER_PRETEND_VERSION", "0.1");

  const fs::path exe = "/home/O'Brien/Tolvane/tolvane";
  const Result<void> scheduled = schedule_powershell(4242, "SCRIPT", exe);
  ASSERT_TRUE(scheduled) << scheduled.error();
  EXPECT_EQ(wait_for_file(record),
            "-NoProfile\n-NonInteractive\n-ExecutionPolicy\nBypass\n-WindowStyle\nHidden\n-Command\n"
            "Wait-Process -Id 4242 -Timeout 60 -ErrorAction SilentlyContinue; SCRIPT; "
            "Start-Process -FilePath '/home/O''Brien/Tolvane/tolvane'\n"
            "pretend=unset\n");
}

TEST(SchedulePowershell, MissingPowershellIsReported) {
  testsupport::TempDir empty;
  ScopedVariable search("PATH", empty.path().string());
  const Result<void> scheduled = schedule_powershell(1, "SCRIPT", "/opt/tolvane/tolvane");
  ASSERT_FALSE(scheduled);
  EXPECT_EQ(scheduled.error().rfind("couldn't schedule the update (couldn't start it (", 0), 0u) << scheduled.error();
}

}  // namespace
}  // namespace tolvane::native
