// Ostrel's installer and uninstaller runs with small shell programs in their place.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "native/install/ostrel_install.h"
#include "test_files.h"
#include "testsupport/temp_dir.h"

namespace tolvane::native {
namespace {

namespace fs = std::filesystem;

fs::path program(const fs::path& dir, const std::string& name, const std::string& body) {
  const fs::path file = test_files::write_file(dir, name, "#!/bin/sh\n" + body + "\n");
  fs::permissions(file, fs::perms::owner_all);
  return file;
}

TEST(OstrelRuns, OnlyExitCodeZeroCompletes) {
  testsupport::TempDir dir;
  const fs::path marker = dir.path() / "ran";
  EXPECT_TRUE(run_ostrel_installer(program(dir.path(), "ok.exe", "[ $# -eq 0 ] && touch '" + marker.string() + "'")));
  EXPECT_TRUE(fs::exists(marker));  // started with no arguments
  // 3010 ("restart required") is no success either; Linux keeps only the low byte of a code.
  for (const char* code : {"1", "194", "3"}) {
    EXPECT_EQ(
        run_ostrel_installer(program(dir.path(), std::string("fail") + code, std::string("exit ") + code)).error(),
        "Ostrel installer did not complete")
        << code;
  }
}

TEST(OstrelRuns, UninstallRunsTheFoldersUninstaller) {
  testsupport::TempDir dir;
  const fs::path marker = dir.path() / "removed";
  program(dir.path(), "uninstall.exe", "touch '" + marker.string() + "'");
  model::InstalledApp installed;
  installed.location = (dir.path() / "ostrel-app.exe").string();
  EXPECT_TRUE(uninstall_ostrel(installed));
  EXPECT_TRUE(fs::exists(marker));

  // A link to an uninstaller is no uninstaller.
  testsupport::TempDir other;
  fs::create_symlink(dir.path() / "uninstall.exe", other.path() / "uninstall.exe");
  installed.location = (other.path() / "ostrel-app.exe").string();
  EXPECT_EQ(uninstall_ostrel(installed).error(), "Ostrel uninstaller unavailable");
}

}  // namespace
}  // namespace tolvane::native
