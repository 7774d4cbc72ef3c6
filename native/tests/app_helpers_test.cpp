/*
 * Checks the app helpers against tables of inputs and hand-made surroundings instead of the
 * machine's own. Environment variables come from a map wrapped as a lookup, known folders from
 * small lambdas, and process starts end in a Shell that only records them. The tests that need an
 * active profile build on ProfileStateTest, and those that need real files make them in a
 * temporary directory. Expected messages are compared in full, so a change of wording in a helper
 * has to be repeated here.
 */
#include "native/app_helpers/app_helpers.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "model/profile_lookup.h"
#include "native/source/feed_refresh.h"
#include "platform/environment.h"
#include "platform/path_text.h"
#include "profile_state_fixture.h"
#include "test_files.h"
#include "testsupport/temp_dir.h"

namespace tolvane::native {
namespace {

namespace fs = std::filesystem;

// The lambda takes the map over by move, so the lookup can outlive the argument it was made from.
// Names match exactly, case included. A missing name gives nullopt but a name mapped to "" gives
// an empty string, and the platform table below depends on that difference.
platform::EnvironmentLookup environment_of(std::map<std::string, std::string> values) {
  return [values = std::move(values)](std::string_view name) -> std::optional<std::string> {
    const auto found = values.find(std::string(name));
    if (found == values.end()) return std::nullopt;
    return found->second;
  };
}

model::ProfileApp app_named(std::string id, std::string name) {
  model::ProfileApp app;
  app.id = std::move(id);
  app.name = std::move(name);
  return app;
}

model::InstalledApp installed_at(std::string location, model::InstallOrigin origin,
                                 std::optional<std::string> package = {}) {
  model::InstalledApp app;
  app.location = std::move(location);
  app.origin = origin;
  app.package = std::move(package);
  return app;
}

// The port is required and read as a number up to 65535: 65535 passes, 65536 fails, and a digit
// run too long for an integer must be refused rather than wrap round. A leading plus is allowed
// before digits ("+80"), but a plus alone is no port. Scheme and host are compared with case, so
// LOCALHOST and HTTP both fail, and a user part before the host or a second colon fails too. The
// port may be followed directly by a path, a query or a fragment.
TEST(LoopbackMirrorUrl, AcceptsOnlyPlainHttpOnALoopbackHostWithAPort) {
  const struct {
    const char* url;
    bool accepted;
  } cases[] = {
      {"http://localhost:8080/feed.json", true},
      {"http://[::1]:9000", true},
      {"http://127.0.0.1:+80", true},
      {"http://127.0.0.1:0?x#y", true},
      {"http://localhost:65535#top", true},
      {"http://localhost/feed.json", false},
      {"http://localhost:/feed.json", false},
      {"http://localhost:+", false},
      {"http://localhost:65536", false},
      {"http://localhost:99999999999999999999999", false},
      {"http://LOCALHOST:8080", false},
      {"HTTP://localhost:8080", false},
      {"http://user@localhost:8080", false},
      {"https://localhost:8080", false},
      {"http://localhost.example:8080", false},
      {"http://localhost:80:90", false},
      {"http://localhost:8o", false},
      {"http://", false},
      {"", false},
  };
  // EXPECT keeps the loop going after a bad row, and the streamed URL tells which row it was.
  for (const auto& c : cases) EXPECT_EQ(is_loopback_mirror_url(c.url), c.accepted) << c.url;
}

// PROCESSOR_ARCHITEW6432 wins over PROCESSOR_ARCHITECTURE as soon as it holds text, even empty
// text: with "" there and ARM64 in the other the answer is X64. The second variable is asked only
// when the first is unset or unreadable. The comparison ignores case but trims nothing, so "Arm64"
// matches while "arm64 " with its trailing space does not. Whatever isn't recognised as ARM64, x86
// included, falls back to X64.
TEST(HostPlatformTest, TheWow64VariableDecidesWhenItIsUsable) {
  const struct {
    std::map<std::string, std::string> environment;
    model::HostArch arch;
  } cases[] = {
      {{}, model::HostArch::X64},
      {{{"PROCESSOR_ARCHITEW6432", "ARM64"}, {"PROCESSOR_ARCHITECTURE", "AMD64"}}, model::HostArch::Arm64},
      {{{"PROCESSOR_ARCHITEW6432", "AMD64"}, {"PROCESSOR_ARCHITECTURE", "ARM64"}}, model::HostArch::X64},
      {{{"PROCESSOR_ARCHITECTURE", "arm64"}}, model::HostArch::Arm64},
      {{{"PROCESSOR_ARCHITECTURE", "Arm64"}}, model::HostArch::Arm64},
      {{{"PROCESSOR_ARCHITECTURE", "x86"}}, model::HostArch::X64},
      {{{"PROCESSOR_ARCHITECTURE", "arm64 "}}, model::HostArch::X64},
      {{{"PROCESSOR_ARCHITEW6432", ""}, {"PROCESSOR_ARCHITECTURE", "ARM64"}}, model::HostArch::X64},
      // A value that is no Unicode text counts as unset.
      {{{"PROCESSOR_ARCHITEW6432", "\xff"}, {"PROCESSOR_ARCHITECTURE", "ARM64"}}, model::HostArch::Arm64},
  };
  for (const auto& c : cases) {
    const model::HostPlatform platform = host_platform(environment_of(c.environment));
    // The system is expected to be Windows for each row, even with an empty environment; the
    // variables decide the architecture alone.
    EXPECT_EQ(platform.os, model::HostOs::Windows);
    EXPECT_EQ(platform.arch, c.arch);
  }
}

// The name and the id differ in case on purpose: the Msi row ends in "Photo", from the name, and
// the portable, Flatpak and tar rows end in "photo", from the id. A swap of the two would show up
// here.
TEST(DefaultInstallDir, ByKindUnlessTheAppIsAlreadyInstalled) {
  const model::ProfileApp app = app_named("photo", "Photo");
  const fs::path data = fs::path("data-root");
  // The first lookup supplies the base for Msi installs and the second the base for AppImages, as
  // the expected paths show.
  const InstallFolders known{[] { return Result<fs::path>(fs::path("local")); },
                             [] { return Result<fs::path>(fs::path("home")); }};
  // Both lookups fail here. The Msi and AppImage rows must then fall back to the data folder,
  // keeping the same subfolder, since default_install_dir returns a plain path and has no way to
  // report the error.
  const InstallFolders unknown{[] { return Result<fs::path>(make_error("none")); },
                               [] { return Result<fs::path>(make_error("none")); }};
  const struct {
    model::PackageKind kind;
    const InstallFolders* folders;
    fs::path expected;
  } cases[] = {
      {model::PackageKind::Msi, &known, fs::path("local") / "Programs" / "Photo"},
      {model::PackageKind::Msi, &unknown, data / "Programs" / "Photo"},
      {model::PackageKind::AppImage, &known, fs::path("home") / "Applications"},
      {model::PackageKind::AppImage, &unknown, data / "Applications"},
      {model::PackageKind::Dmg, &known, "/Applications"},
      {model::PackageKind::Deb, &known, "/usr"},
      {model::PackageKind::Rpm, &known, "/usr"},
      {model::PackageKind::PortableZip, &known, data / "apps" / "photo"},
      {model::PackageKind::Flatpak, &known, data / "apps" / "photo"},
      {model::PackageKind::TarGz, &known, data / "apps" / "photo"},
  };
  for (const auto& c : cases) {
    // The kind is printed as its number to identify a failing row.
    EXPECT_EQ(default_install_dir(app, c.kind, std::nullopt, data, *c.folders), c.expected) << static_cast<int>(c.kind);
  }
  // An update goes where the app already is, whatever the kind would say.
  const model::InstalledApp there = installed_at("D:/Apps/Photo Ünïcode", model::InstallOrigin::WindowsInstaller);
  // Deb alone would give "/usr", as in the table, so this result can come only from the recorded
  // location. The accented letters check that the stored text is read as UTF-8; a path built from
  // a narrow string on Windows would go through the code page instead.
  EXPECT_EQ(default_install_dir(app, model::PackageKind::Deb, there, data, known),
            platform::utf8_path("D:/Apps/Photo Ünïcode"));
}

// Adds nothing to the fixture; it only gives these tests a suite name of their own.
class OutsideInstallNotice : public ProfileStateTest {};

// A system binary gets general advice, and an Arch package gets a command that depends on the
// helper found on PATH. The remaining origins tried here get no notice at all.
TEST_F(OutsideInstallNotice, AdvisesOnlyForSystemAndAurInstalls) {
  testsupport::TempDir dir;
  fs::create_directories(dir / "bin1");
  fs::create_directories(dir / "bin2");
  fs::create_directories(dir / "bin3" / "paru");  // a folder of that name is no helper
  test_files::write_file(dir / "bin1", "yay", "#!/bin/sh\n");
  test_files::write_file(dir / "bin2", "paru", "#!/bin/sh\n");
  // PATH entries are split by ';' on Windows and ':' elsewhere, and the preferred path separator
  // tells which of the two applies.
  const char separator = fs::path::preferred_separator == '\\' ? ';' : ':';
  // Builds an environment holding only PATH. On a system with ':' the names bin3 and bin1 become
  // "<dir>/bin3:<dir>/bin1"; the separator goes between entries, so no empty entry appears at the
  // front.
  const auto path_of = [&](std::initializer_list<const char*> folders) {
    std::string path;
    for (const char* folder : folders) {
      if (!path.empty()) path += separator;
      path += platform::path_text(dir / folder);
    }
    return environment_of({{"PATH", path}});
  };
  const model::ProfileApp app = app_named("glyph", "Glyph");
  const model::ProfileSnapshot profile = model::active_profile();

  EXPECT_EQ(outside_install_notice(*profile, app, installed_at("/usr/bin/glyph", model::InstallOrigin::SystemBinary),
                                   environment_of({})),
            "Glyph was installed outside the launcher. Update or remove it the way it was installed.");
  // The package name differs from the app id "glyph", so the message reveals which of them was
  // used.
  const model::InstalledApp aur = installed_at("/usr/bin/glyph", model::InstallOrigin::ArchPackage, "glyph-bin");
  const model::InstalledApp aur_unnamed = installed_at("/usr/bin/glyph", model::InstallOrigin::ArchPackage);
  // With no package recorded, the app id takes its place both in the brackets and in the example
  // command. PATH is unset, so no helper can be named for certain.
  EXPECT_EQ(outside_install_notice(*profile, app, aur_unnamed, environment_of({})),
            "Glyph was installed from the AUR (glyph). Update it with your AUR helper (for example: yay -S glyph)");
  // paru is chosen although bin1 with yay comes before bin2 on PATH: the preference between
  // helpers outranks the order of the folders.
  EXPECT_EQ(outside_install_notice(*profile, app, aur, path_of({"bin3", "bin1", "bin2"})),
            "Glyph was installed from the AUR (glyph-bin). Update it with paru -S glyph-bin");
  // The only paru left is the folder in bin3. Getting yay shows that a directory of that name is
  // passed over and the search goes on.
  EXPECT_EQ(outside_install_notice(*profile, app, aur, path_of({"bin3", "bin1"})),
            "Glyph was installed from the AUR (glyph-bin). Update it with yay -S glyph-bin");
  // No helper file is on PATH, so the general wording returns, this time with the recorded package
  // name.
  EXPECT_EQ(
      outside_install_notice(*profile, app, aur, path_of({"bin3"})),
      "Glyph was installed from the AUR (glyph-bin). Update it with your AUR helper (for example: yay -S glyph-bin)");

  for (model::InstallOrigin origin :
       {model::InstallOrigin::Launcher, model::InstallOrigin::WindowsInstaller, model::InstallOrigin::Flatpak,
        model::InstallOrigin::DebianPackage, model::InstallOrigin::AppImage}) {
    EXPECT_EQ(outside_install_notice(*profile, app, installed_at("x", origin), environment_of({})), std::nullopt);
  }
  // The built-in profile is in catalog mode, where the Ostrel product gets no advice.
  ASSERT_TRUE(model::active_profile()->catalog_override);
  // The same origin produced a notice for Glyph above, so it is the product and not the origin
  // that silences it here.
  EXPECT_EQ(outside_install_notice(*profile, app_named("ostrel", "Ostrel"),
                                   installed_at("x", model::InstallOrigin::SystemBinary), environment_of({})),
            std::nullopt);
}

// Records what would have been started.
struct Starts final : Shell {
  std::vector<platform::Command> commands;
  // When set, start fails with this text.
  std::optional<std::string> failure;
  // The answer given by inside_flatpak; tests switch it between launches.
  bool sandboxed = false;

  // Launches in these tests are expected to go through start. One that came here instead would get
  // an error back.
  Result<void> open_path(std::string_view) override { return make_error("not here"); }
  Result<void> start(platform::Command command) override {
    // Recorded before the failure check, so a refused start is still listed.
    commands.push_back(std::move(command));
    if (failure) return make_error(*failure);
    return {};
  }
  bool inside_flatpak() override { return sandboxed; }
};

std::vector<std::string> texts(const std::vector<platform::Argument>& args) {
  std::vector<std::string> out;
  for (const auto& arg : args) out.push_back(arg.text);
  return out;
}

class LaunchApp : public ProfileStateTest {};

// Runs three launches on one recorder: a plain one, one from inside the sandbox and one that
// fails. The recorded commands add up, which is why the second launch is looked up at index 1.
TEST_F(LaunchApp, StartsTheRecordedProgramInItsFolder) {
  testsupport::TempDir dir;
  // The file has to exist on disk, because launch_app refuses a recorded program that is missing,
  // as the next test shows.
  const fs::path program = test_files::write_file(dir.path(), "Photo.exe", "binary");
  const model::ProfileApp app = app_named("photo", "Photo");
  Starts starts;
  ASSERT_TRUE(launch_app(*model::active_profile(), app,
                         installed_at(platform::path_text(program), model::InstallOrigin::Launcher), starts));
  ASSERT_EQ(starts.commands.size(), 1u);
  EXPECT_EQ(starts.commands[0].program, program);
  EXPECT_TRUE(starts.commands[0].args.empty());
  EXPECT_EQ(starts.commands[0].working_folder, dir.path());

  // Inside the sandbox the program can't be started directly, so flatpak-spawn becomes the command
  // and the program's path moves into its arguments after --host.
  starts.sandboxed = true;
  ASSERT_TRUE(launch_app(*model::active_profile(), app,
                         installed_at(platform::path_text(program), model::InstallOrigin::WindowsInstaller), starts));
  ASSERT_EQ(starts.commands.size(), 2u);
  EXPECT_EQ(starts.commands[1].program, "flatpak-spawn");
  EXPECT_EQ(texts(starts.commands[1].args), (std::vector<std::string>{"--host", platform::path_text(program)}));

  // The system's text must reach the user unchanged behind a prefix that names the app.
  starts.failure = "couldn't start it (denied)";
  const Result<void> failed =
      launch_app(*model::active_profile(), app,
                 installed_at(platform::path_text(program), model::InstallOrigin::Launcher), starts);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), "Couldn't open Photo: couldn't start it (denied)");
}

// Neither the folder nor the program is ever created. The empty command list shows that the check
// comes before the start, and the message carries the full recorded path.
TEST_F(LaunchApp, AProgramThatIsGoneIsReportedWithoutStartingAnything) {
  testsupport::TempDir dir;
  const std::string gone = platform::path_text(dir / "Photo" / "Photo.exe");
  Starts starts;
  const Result<void> result = launch_app(*model::active_profile(), app_named("photo", "Photo"),
                                         installed_at(gone, model::InstallOrigin::Launcher), starts);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "Photo isn't where it was installed (" + gone + ")");
  EXPECT_TRUE(starts.commands.empty());
}

// Four launches are made first and then checked by index: a bundle, a Flatpak, a Flatpak from
// inside the sandbox, and the Ostrel product. None of the recorded locations needs to exist, so
// these routes skip the check for a missing program.
TEST_F(LaunchApp, BundlesFlatpaksAndOstrelHaveTheirOwnStarters) {
  Starts starts;
  ASSERT_TRUE(launch_app(*model::active_profile(), app_named("photo", "Photo"),
                         installed_at("/Applications/Photo.app", model::InstallOrigin::ApplicationsFolder), starts));
  ASSERT_TRUE(launch_app(*model::active_profile(), app_named("photo", "Photo"),
                         installed_at("ignored", model::InstallOrigin::Flatpak), starts));
  // Stays set for the Ostrel launch as well, which matters for the last expectations.
  starts.sandboxed = true;
  ASSERT_TRUE(launch_app(*model::active_profile(), app_named("photo", "Photo"),
                         installed_at("ignored", model::InstallOrigin::Flatpak), starts));
  // In catalog mode the Ostrel product is started where it is, without looking first.
  ASSERT_TRUE(launch_app(*model::active_profile(), app_named("ostrel", "Ostrel"),
                         installed_at("C:/Ostrel/ostrel.exe", model::InstallOrigin::WindowsInstaller), starts));
  ASSERT_EQ(starts.commands.size(), 4u);
  // The bundle's path is handed to explorer as an argument rather than being started as a program.
  EXPECT_EQ(starts.commands[0].program, "explorer");
  EXPECT_EQ(texts(starts.commands[0].args), (std::vector<std::string>{"/Applications/Photo.app"}));
  EXPECT_EQ(starts.commands[1].program, "flatpak");
  // The name to run comes from the profile lookup, not from the recorded location, which is the
  // word "ignored" here.
  EXPECT_EQ(texts(starts.commands[1].args),
            (std::vector<std::string>{"run", model::app_id_lookup(*model::active_profile(), "photo")}));
  EXPECT_EQ(starts.commands[2].program, "flatpak-spawn");
  EXPECT_EQ(
      texts(starts.commands[2].args),
      (std::vector<std::string>{"--host", "flatpak", "run", model::app_id_lookup(*model::active_profile(), "photo")}));
  // The program is started directly although sandboxed is still true, so this route doesn't go
  // through flatpak-spawn.
  EXPECT_EQ(starts.commands[3].program, platform::utf8_path("C:/Ostrel/ostrel.exe"));
  EXPECT_TRUE(starts.commands[3].args.empty());
}

}  // namespace
}  // namespace tolvane::native
