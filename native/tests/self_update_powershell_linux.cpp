// The hand-over to PowerShell, against a stand-in "powershell.exe" found through the search path
// that records its arguments and environment and never runs the script.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include <unistd.h>

#include "local_agent.h"
#include "model/version.h"
#include "native/self_update/self_update.h"
#include "profile_state_fixture.h"
#include "test_files.h"
#include "testsupport/temp_dir.h"
#include "testsupport/test_server.h"

namespace tolvane::native {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Sets a variable for the test's lifetime and restores it after.
class ScopedVariable {
 public:
  // The old value is copied into a string because the pointer from getenv may stop being valid
  // once the variable changes. An empty optional removes the variable, which differs from setting
  // it to an empty string.
  ScopedVariable(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  // A variable that didn't exist before is removed again and not left behind as an empty one.
  ~ScopedVariable() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  // A copy would restore the old value a second time, possibly over a later change.
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  // Only the pointer is kept, so the name must outlive the object; the callers pass string
  // literals.
  const char* name_;
  std::optional<std::string> old_;
};

std::string wait_for_file(const fs::path& path) {
  for (int i = 0; i < 200 && !fs::exists(path); ++i) std::this_thread::sleep_for(50ms);
  return test_files::read_file(path);
}

// A folder first on the search path with a "powershell.exe" that writes its arguments, one a
// line, and the pretend-version variable to `record`.
struct StandInPowershell {
  StandInPowershell() {
    // The script collects its output in record.tmp and then moves it to "record", so a reader
    // can't meet half a record. ${NAME-unset} prints "unset" only when the variable doesn't exist;
    // an empty value would print as empty.
    const fs::path stand_in =
        test_files::write_file(bin.path(), "powershell.exe",
                               "#!/bin/sh\n"
                               "printf '%s\\n' \"$@\" > \"" +
                                   record.string() +
                                   ".tmp\"\n"
                                   "echo \"pretend=${BRINDLE_LAUNCHER_PRETEND_VERSION-unset}\" >> \"" +
                                   record.string() +
                                   ".tmp\"\n"
                                   "mv \"" +
                                   record.string() + ".tmp\" \"" + record.string() + "\"\n");
    fs::permissions(stand_in, fs::perms::owner_all);
  }

  // The order of these members matters. `record` needs `bin`, and `old_path` is read before
  // `search` changes PATH. On destruction the variables are restored first and the folder is
  // removed last.
  testsupport::TempDir bin;
  fs::path record = bin.path() / "record";
  const char* old_path = std::getenv("PATH");
  // The old search path stays behind the new folder because the script itself needs to find mv.
  ScopedVariable search{"PATH", bin.path().string() + ":" + (old_path ? old_path : "/usr/bin:/bin")};
  // Set in the parent on purpose: "pretend=unset" in the record then proves that the hand-over
  // removes it for the child.
  ScopedVariable pretend{"BRINDLE_LAUNCHER_PRETEND_VERSION", "0.1"};
};

TEST(SchedulePowershell, StartsTheHiddenCommandWithoutThePretendVersion) {
  StandInPowershell powershell;
  const fs::path& record = powershell.record;

  // The apostrophe checks quoting: it has to arrive doubled inside the single-quoted PowerShell
  // literal.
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
  // An empty folder is the whole search path, so no powershell.exe can be found. Only the start of
  // the message is compared, since the rest is the system's own reason.
  ScopedVariable search("PATH", empty.path().string());
  const Result<void> scheduled = schedule_powershell(1, "SCRIPT", "/opt/tolvane/tolvane");
  ASSERT_FALSE(scheduled);
  EXPECT_EQ(scheduled.error().rfind("couldn't schedule the update (couldn't start it (", 0), 0u) << scheduled.error();
}

class SelfUpdateEndToEnd : public ProfileStateTest {};

TEST_F(SelfUpdateEndToEnd, DownloadsVerifiesRecordsAndHandsOver) {
  // Static, because the base profile cell keeps a pointer to it beyond this function.
  static const model::BrandProfile release_feed_profile = [] {
    model::BrandProfile p = model::builtin_profile();
    p.catalog_override = false;
    return p;
  }();
  ASSERT_TRUE(model::set_base_profile(release_feed_profile));
  StandInPowershell powershell;

  const std::string package = "the new launcher's installer package";
  testsupport::TestServer server(testsupport::Scheme::Https);
  server.on("GET", "/tolvane-0.5.0-windows-x64.msi",
            [&](const testsupport::Request& r) { return testsupport::file_answer(r, package); });

  testsupport::TempDir dir;
  model::Release release;
  release.tag = "v0.5.0";
  release.version = model::parse_version("0.5.0");
  // The size and the hash are computed from the same bytes the server sends, so changing the
  // package text needs no other edit.
  release.assets = {model::Asset{"tolvane-0.5.0-windows-x64.msi", package.size(),
                                 server.url("/tolvane-0.5.0-windows-x64.msi"), test_files::sha256_hex(package)}};
  const fs::path install = dir.path() / "Programs" / "Tolvane";
  bool restart_prepared = false;
  // The request names Windows as the platform although the test runs on Linux; this makes the
  // update pick the .msi and build the PowerShell command.
  SelfUpdateRequest request{release,
                            OwnInstallation{OwnInstallation::Kind::Msi, install / "tolvane", model::PackageKind::Deb},
                            model::HostPlatform{model::HostOs::Windows, model::HostArch::X64},
                            local_agent(server.ca_file()),
                            dirs_under(dir.path()),
                            std::make_shared<JobControl>(kJobRun),
                            [](const DownloadProgress&) {},
                            [&]() -> Result<void> {
                              restart_prepared = true;
                              return {};
                            },
                            model::active_profile()};
  // Without a services argument the real ones run: download, clock, process id and the start of
  // PowerShell.
  const Result<void> done = run_self_update(request);
  ASSERT_TRUE(done) << done.error();
  EXPECT_TRUE(restart_prepared);

  const fs::path downloaded = dir.path() / "cache" / "downloads" / "tolvane-0.5.0-windows-x64.msi";
  EXPECT_EQ(test_files::read_file(downloaded), package);
  const std::string record = test_files::read_file(dir.path() / "data" / "self-update.txt");
  // The second line holds the real time of the run, so only the tag line is compared.
  EXPECT_TRUE(record.starts_with("v0.5.0\n")) << record;
  EXPECT_TRUE(self_update_recently_attempted(dir.path() / "data", release));

  const std::string args = wait_for_file(powershell.record);
  // The command has to wait for the process that asked for the update, which here is the test
  // itself, hence getpid().
  const std::string command =
      powershell_command_text(getpid(), installer_update_script(downloaded), install / "tolvane");
  EXPECT_EQ(args, "-NoProfile\n-NonInteractive\n-ExecutionPolicy\nBypass\n-WindowStyle\nHidden\n-Command\n" + command +
                      "\npretend=unset\n");
}

}  // namespace
}  // namespace tolvane::native
