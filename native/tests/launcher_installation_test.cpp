/*
 * Checks how two spellings of a folder are compared and how the launcher works out from its
 * executable whether it is a portable or an installed copy. same_path is tested on text alone,
 * under Windows and POSIX rules. detect_install_location gets its facts through an
 * InstallationLookup, whose functions the tests replace. One fixture answers them from its own
 * fields, so a test changes a fact and detects again; the other keeps the system's file check and
 * canonical paths and works in a temporary folder.
 */
#include "native/self_update/launcher_installation.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <system_error>

#include "model/brand_profile.h"
#include "platform/system_info.h"
#include "testsupport/registry_fixture.h"
#include "testsupport/temp_dir.h"
#include "testsupport/wine.h"

namespace tolvane::native {
namespace {

namespace fs = std::filesystem;
using platform::Hive;
using platform::RegistryType;
using platform::RegistryValue;
using testsupport::RegistryFixture;

constexpr std::string_view kInstallKey = "Software\\Kesmark\\Tolvane";

struct PathCase {
  std::string_view a;
  std::string_view b;
  bool same;
};

// Under Windows rules either slash separates, and repeated separators, "." parts and a trailing
// separator drop out. The case of a drive letter is ignored, but that of folder, server and share
// names is not. The kind of prefix must match too, so the same folder written with and without the
// long-path prefix is unequal.
TEST(SamePath, WindowsForms) {
  const PathCase cases[] = {
      {R"(C:\Users\Ann\AppData\Local\Programs\Tolvane)", R"(c:\Users\Ann\AppData\Local\Programs\Tolvane)", true},
      {R"(C:\Users\Ann\Programs\Tolvane)", R"(C:\Users\Ann\Programs\tolvane)", false},  // folder case counts
      {R"(C:\Users\Ann\Programs\Tolvane)", "C:/Users/Ann/Programs/Tolvane", true},
      {R"(C:\Users\\Ann\.\Programs\Tolvane\)", R"(C:\Users\Ann\Programs\Tolvane)", true},
      {R"(C:\Users\Ann\..\Ann)", R"(C:\Users\Ann)", false},  // ".." is not resolved here
      {R"(C:\Tolvane)", R"(D:\Tolvane)", false},
      {R"(C:\Tolvane)", R"(C:Tolvane)", false},  // rooted or relative to the drive's folder
      {R"(\\?\C:\Tolvane)", R"(\\?\c:\Tolvane)", true},
      {R"(\\?\C:\Tolvane)", R"(C:\Tolvane)", false},  // long-path and plain prefixes differ by kind
      {R"(\\server\share\Tolvane)", "//server/share/Tolvane", true},
      {R"(\\server\share\Tolvane)", R"(\\Server\share\Tolvane)", false},
      {R"(\\server\share\Tolvane)", R"(\\?\UNC\server\share\Tolvane)", false},
      {R"(\\?\UNC\server\share\Tolvane)", R"(\\?\UNC\server\share\Tolvane)", true},
      {R"(\\.\pipe\tolvane)", R"(\\.\pipe\tolvane)", true},
      {R"(\\.\pipe\tolvane)", R"(\\pipe\tolvane)", false},
      {R"(\\?\C:\a\.\b)", R"(\\?\C:\a\b)", false},  // long paths are taken literally
      {"", "", true},
      {"Tolvane", R"(\Tolvane)", false},
  };
  for (const PathCase& c : cases) {
    // Each pair is compared both ways round, since the answer must not depend on which side comes
    // first.
    EXPECT_EQ(same_path(c.a, c.b, PathSyntax::Windows), c.same) << c.a << " vs " << c.b;
    EXPECT_EQ(same_path(c.b, c.a, PathSyntax::Windows), c.same) << c.b << " vs " << c.a;
  }
}

// Repeated slashes, "." and a trailing slash fold as they do on Windows, but a leading slash
// counts: a rooted path never equals a relative one.
TEST(SamePath, PosixForms) {
  const PathCase cases[] = {
      {"/home/ann/Programs/Tolvane", "/home/ann//Programs/./Tolvane/", true},
      {"/home/ann/Programs/Tolvane", "/home/ann/Programs/tolvane", false},
      {"/home/ann", "home/ann", false},
      {R"(C:\Tolvane)", R"(c:\Tolvane)", false},  // no drive letters here
  };
  for (const PathCase& c : cases) EXPECT_EQ(same_path(c.a, c.b, PathSyntax::Posix), c.same) << c.a << " vs " << c.b;
}

// A computer made of a few facts: the executable, which paths are files, what canonical forms
// exist, the local data folder and the registry.
class DetectInstallation : public ::testing::Test {
 protected:
  // The functions read the fixture's fields when they are called, so the lookup must not outlive
  // the fixture.
  InstallationLookup lookup() {
    InstallationLookup l;
    l.executable = [this]() -> Result<fs::path> {
      if (!executable) return make_error("no executable");
      return *executable;
    };
    // Keys use forward slashes, so they match on Windows too. A path without an entry has no
    // canonical form; with the map empty, as in most tests here, folders are compared as they are
    // written.
    l.canonical = [this](const fs::path& p) -> std::optional<fs::path> {
      const auto found = canonical.find(p.generic_string());
      if (found == canonical.end()) return std::nullopt;
      return fs::path(found->second);
    };
    l.is_regular_file = [this](const fs::path& p) { return files.contains(p.generic_string()); };
    l.local_app_data = [this]() -> Result<fs::path> {
      if (!local) return make_error("none");
      return *local;
    };
    // The deleter does nothing because the registry is a member of the fixture; the pointer must
    // not free it.
    l.registry = std::shared_ptr<const platform::Registry>(&registry, [](const platform::Registry*) {});
    l.launcher_name = "Tolvane";
    return l;
  }

  // Together with the local folder "/u" this is the default place, so an unchanged fixture already
  // describes an installed copy.
  std::optional<fs::path> executable = fs::path("/u/Programs/Tolvane/tolvane.exe");
  std::map<std::string, std::string> canonical;
  std::set<std::string> files;
  std::optional<fs::path> local = fs::path("/u");
  testsupport::RegistryFixture registry;
};

// Everything else speaks for an installed copy: the registry names the folder, and it is the
// default place as well. The marker file alone makes it portable.
TEST_F(DetectInstallation, PortableMarkerWinsOverTheInstallFolder) {
  registry.set(Hive::CurrentUser, kInstallKey, "InstallDir", RegistryValue::text("/u/Programs/Tolvane"));
  files.insert("/u/Programs/Tolvane/portable.txt");
  const auto found = detect_install_location(lookup());
  ASSERT_TRUE(found);
  EXPECT_EQ(found->kind, OwnInstallation::Kind::Portable);
  EXPECT_EQ(installation_executable_path(*found), fs::path("/u/Programs/Tolvane/tolvane.exe"));
  EXPECT_EQ(update_package_kind(*found), model::PackageKind::PortableZip);
}

TEST_F(DetectInstallation, InstallFolderFromTheRegistryOrTheDefaultPlace) {
  // The default place: {local data}/Programs/{launcher name}, without any registry value.
  auto found = detect_install_location(lookup());
  ASSERT_TRUE(found);
  EXPECT_EQ(found->kind, OwnInstallation::Kind::Msi);
  EXPECT_EQ(update_package_kind(*found), model::PackageKind::Msi);

  // Elsewhere: only a registry value naming the folder makes it an installed copy.
  executable = fs::path("/opt/Kesmark/Tolvane/tolvane.exe");
  EXPECT_FALSE(detect_install_location(lookup()));
  registry.set(Hive::CurrentUser, kInstallKey, "InstallDir", RegistryValue::text("/opt/Kesmark/Tolvane"));
  found = detect_install_location(lookup());
  ASSERT_TRUE(found);
  EXPECT_EQ(found->kind, OwnInstallation::Kind::Msi);

  // Expandable strings are taken as stored; a number is no folder.
  registry.set(Hive::CurrentUser, kInstallKey, "InstallDir",
               RegistryValue::text("/opt/Kesmark/Tolvane", RegistryType::ExpandString));
  EXPECT_TRUE(detect_install_location(lookup()));
  // A value that is not text is passed over. Only the default place is then left, and this
  // executable is not there.
  registry.set(Hive::CurrentUser, kInstallKey, "InstallDir", RegistryValue::dword(1));
  EXPECT_FALSE(detect_install_location(lookup()));
}

TEST_F(DetectInstallation, NothingWithoutAnExecutableOrAMatchingFolder) {
  executable = fs::path("/u/Downloads/tolvane.exe");
  EXPECT_FALSE(detect_install_location(lookup()));
  local.reset();
  // Back at the default place, so the missing local data folder is the only thing that can prevent
  // a match.
  executable = fs::path("/u/Programs/Tolvane/tolvane.exe");
  EXPECT_FALSE(detect_install_location(lookup()));  // no local data folder: no default place
  // A failing executable lookup gives an empty result like the other misses, not an error of its
  // own.
  executable.reset();
  EXPECT_FALSE(detect_install_location(lookup()));
}

TEST_F(DetectInstallation, BothSidesAreComparedInTheirCanonicalForm) {
  // The registry names the folder in other letter case; the system's canonical form of both
  // sides is the same.
  executable = fs::path("/opt/tolvane/tolvane.exe");
  // The folder compared is the parent of the canonical executable, "/Opt/Tolvane", which is also
  // the canonical form of the registry's "/OPT/TOLVANE". The bare folder "/opt/tolvane" has no
  // entry and needs none.
  canonical["/opt/tolvane/tolvane.exe"] = "/Opt/Tolvane/tolvane.exe";
  canonical["/OPT/TOLVANE"] = "/Opt/Tolvane";
  registry.set(Hive::CurrentUser, kInstallKey, "InstallDir", RegistryValue::text("/OPT/TOLVANE"));
  const auto found = detect_install_location(lookup());
  ASSERT_TRUE(found);
  EXPECT_EQ(found->executable, fs::path("/Opt/Tolvane/tolvane.exe"));

  // A folder that does not exist has no canonical form and stays unequal to one.
  canonical.erase("/OPT/TOLVANE");
  // The registry's text now stands as written, and "/OPT/TOLVANE" differs from "/Opt/Tolvane" in
  // letter case.
  EXPECT_FALSE(detect_install_location(lookup()));
}

// The same on this computer's file system, with the system's canonical paths.
class DetectOnDisk : public ::testing::Test {
 protected:
  // Builds the default place below the temporary folder, which lookup() names as the local data
  // folder. Detection therefore succeeds without any registry value.
  void SetUp() override {
    install = dir.path() / "Programs" / "Tolvane";
    fs::create_directories(install);
    std::ofstream(install / "tolvane.exe") << "program";
  }

  // Replaces whatever depends on the computer's own setup, so a launcher really installed there
  // cannot affect the result.
  InstallationLookup lookup(const fs::path& exe) {
    InstallationLookup l = system_installation_lookup(*model::active_profile());
    l.executable = [exe]() -> Result<fs::path> { return exe; };
    l.local_app_data = [this]() -> Result<fs::path> { return dir.path(); };
    l.registry = std::shared_ptr<const platform::Registry>(&registry, [](const platform::Registry*) {});
    l.launcher_name = "Tolvane";
    return l;
  }

  testsupport::TempDir dir;
  fs::path install;
  testsupport::RegistryFixture registry;
};

TEST_F(DetectOnDisk, AFolderNamedLikeTheMarkerIsNoMarker) {
  fs::create_directories(install / "portable.txt");
  auto found = detect_install_location(lookup(install / "tolvane.exe"));
  ASSERT_TRUE(found);
  EXPECT_EQ(found->kind, OwnInstallation::Kind::Msi);

  // The folder has to go first: a file of the same name cannot be created while it exists. The
  // file stays empty, which is enough for a marker.
  fs::remove(install / "portable.txt");
  std::ofstream(install / "portable.txt") << "";
  found = detect_install_location(lookup(install / "tolvane.exe"));
  ASSERT_TRUE(found);
  EXPECT_EQ(found->kind, OwnInstallation::Kind::Portable);
}

// The link lies in Desktop, which is neither the default place nor in the registry. Only following
// it to its target can give an installed copy.
TEST_F(DetectOnDisk, StartedThroughALinkTheRealInstallationIsDescribed) {
  const fs::path elsewhere = dir.path() / "Desktop";
  fs::create_directories(elsewhere);
  std::error_code ec;
  fs::create_symlink(install / "tolvane.exe", elsewhere / "tolvane.exe", ec);
  // Windows usually refuses symbolic links to accounts without the needed right, so the test is
  // skipped there instead of failing.
  if (ec) GTEST_SKIP() << "this system makes no symbolic links here: " << ec.message();
  const auto found = detect_install_location(lookup(elsewhere / "tolvane.exe"));
  ASSERT_TRUE(found);
  EXPECT_EQ(found->kind, OwnInstallation::Kind::Msi);
  // The expected path is made canonical too, because the temporary folder may itself be reached
  // through a link, as on macOS.
  EXPECT_TRUE(same_path(found->executable, *platform::system_info().canonical(install / "tolvane.exe").path));
}

}  // namespace
}  // namespace tolvane::native
