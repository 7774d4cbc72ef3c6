/*
 * Checks the functions that find the user's and the system's folders. A table drives the rules
 * common to them all, and separate tests cover the program's own path and the relation between two
 * folders. The Linux tests replace environment variables through ScopedEnv and then call the
 * functions again, so they depend on the variables being read at each call and not remembered from
 * an earlier one.
 */
#include <gtest/gtest.h>

#include "platform/known_folders.h"
#include "test_helpers.h"

namespace tolvane::platform {
namespace {

namespace fs = std::filesystem;
using test::ScopedEnv;

struct Folder {
  const char* what;
  Result<fs::path> (*get)();
  bool on_linux;    // the XDG folders appear only once something is put there
  bool on_windows;  // "Programs" appears with the first per-user install
};

// A false flag only skips the check that the folder exists; the path must still be found, be
// absolute and have a last part.
const Folder kFolders[] = {
    {"local application data", local_app_data_folder, false, true},
    {"roaming application data", roaming_app_data_folder, false, true},
    {"temporary", temp_folder, true, true},
    {"per-user programs", user_programs_folder, false, false},
    {"system fonts", system_fonts_folder, true, true},
    {"user profile", user_profile_folder, true, true},
};

TEST(KnownFolders, AreAbsoluteAndExistWhereTheSystemKeepsThem) {
  for (const auto& folder : kFolders) {
    auto path = folder.get();
    ASSERT_TRUE(path.ok()) << folder.what << ": " << path.error();
    EXPECT_TRUE(path->is_absolute()) << folder.what << ": " << path->string();
    // A path with a separator at its end has an empty filename: "/tmp/" gives "", "/tmp" gives
    // "tmp".
    EXPECT_FALSE(path->filename().empty()) << folder.what << " ends with a separator: " << path->string();
    if (test::kWindows ? folder.on_windows : folder.on_linux) {
      EXPECT_TRUE(fs::is_directory(*path)) << folder.what << ": " << path->string();
    }
  }
}

TEST(KnownFolders, ExecutablePathIsThisTestProgram) {
  auto path = executable_path();
  ASSERT_TRUE(path.ok()) << path.error();
  EXPECT_TRUE(path->is_absolute());
  EXPECT_TRUE(fs::is_regular_file(*path)) << path->string();
  // The stem leaves out the extension, so the same name fits a program with ".exe" and one
  // without.
  EXPECT_EQ(path->stem(), "platform_tests");
}

TEST(KnownFolders, ProgramsLieInTheLocalApplicationDataFolder) {
  auto local = local_app_data_folder();
  auto programs = user_programs_folder();
  ASSERT_TRUE(local.ok() && programs.ok());
  EXPECT_EQ(*programs, *local / "Programs");
}

TEST(KnownFolders, LinuxFollowsTheXdgVariablesWhenTheyAreAbsolute) {
  if (test::kWindows) GTEST_SKIP() << "Linux only: Windows asks the shell";
  ScopedEnv home("HOME", "/home/someone");
  {
    // The separator at the end is deliberate: fs::path("/data/home/") and fs::path("/data/home")
    // compare as different, so the check below passes only if it is dropped.
    ScopedEnv data("XDG_DATA_HOME", "/data/home/");
    ScopedEnv config("XDG_CONFIG_HOME", "/config/home");
    ScopedEnv tmp("TMPDIR", "/scratch");
    EXPECT_EQ(local_app_data_folder().value(), fs::path("/data/home"));
    EXPECT_EQ(roaming_app_data_folder().value(), fs::path("/config/home"));
    EXPECT_EQ(temp_folder().value(), fs::path("/scratch"));
    EXPECT_EQ(user_programs_folder().value(), fs::path("/data/home/Programs"));
    EXPECT_EQ(user_profile_folder().value(), fs::path("/home/someone"));
  }
  // Relative and empty values are ignored, as the XDG rules ask.
  ScopedEnv data("XDG_DATA_HOME", "relative/data");
  ScopedEnv config("XDG_CONFIG_HOME", "");
  ScopedEnv tmp("TMPDIR", "relative");
  // With the variables ignored, both folders are built from HOME, while the temporary folder falls
  // back to a fixed path.
  EXPECT_EQ(local_app_data_folder().value(), fs::path("/home/someone/.local/share"));
  EXPECT_EQ(roaming_app_data_folder().value(), fs::path("/home/someone/.config"));
  EXPECT_EQ(temp_folder().value(), fs::path("/tmp"));
}

TEST(KnownFolders, LinuxFindsTheHomeFolderWithoutHome) {
  if (test::kWindows) GTEST_SKIP() << "Linux only: Windows asks the shell";
  // nullopt stands for a variable that isn't set at all, unlike the empty string used above.
  ScopedEnv home("HOME", std::nullopt);
  auto profile = user_profile_folder();
  ASSERT_TRUE(profile.ok()) << profile.error();
  EXPECT_TRUE(profile->is_absolute());
}

}  // namespace
}  // namespace tolvane::platform
