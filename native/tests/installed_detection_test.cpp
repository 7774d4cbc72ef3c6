/*
 * Checks how an installed app is found from registry Uninstall entries, App Paths, program folders
 * and the manifest. Entries are filtered by display name and publisher, reduced to one per subkey
 * name, sorted by version and then matched with an executable; the first of them becomes the
 * installed app. A manifest record whose path exists goes before all this, and in catalog mode
 * Ostrel has a detection of its own. The tests write to a registry double, a variable map and a
 * temporary folder, and hand these over through sources().
 */
#include "native/install/installed_detection.h"

#include <gtest/gtest.h>

#include <map>

#include "install_test_apps.h"
#include "model/version.h"
#include "profile_state_fixture.h"
#include "test_files.h"
#include "testsupport/registry_fixture.h"
#include "testsupport/temp_dir.h"

namespace tolvane::native {
namespace {

namespace fs = std::filesystem;
using platform::Hive;
using platform::RegistryValue;
using platform::RegistryView;

constexpr const char* kUninstall = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
constexpr const char* kAppPaths = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths";

// Goes through u8string because path::string() would use the native narrow encoding on Windows,
// while the detection results are compared as UTF-8.
std::string utf8(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

model::ProfileApp photo() { return install_test_app("photo", "Photo"); }

class DetectionTest : public ProfileStateTest {
 protected:
  // One Uninstall entry; values left empty are not written.
  void entry(Hive hive, RegistryView view, const std::string& key, std::optional<RegistryValue> name,
             std::optional<RegistryValue> publisher, std::optional<RegistryValue> version = std::nullopt,
             std::optional<std::string> location = std::nullopt) {
    const std::string path = std::string(kUninstall) + "\\" + key;
    // Creates the key even when no value follows, so that an entry without a name can exist and be
    // rejected.
    registry.add_key(hive, path, view);
    if (name) registry.set(hive, path, "DisplayName", *name, view);
    if (publisher) registry.set(hive, path, "Publisher", *publisher, view);
    if (version) registry.set(hive, path, "DisplayVersion", *version, view);
    // Only nullopt leaves the value out; a text that is present but blank is still written.
    if (location) registry.set(hive, path, "InstallLocation", RegistryValue::text(*location), view);
  }
  // Name and publisher are fixed to what photo() accepts, so tests vary just the key, the version
  // and the place.
  void maker_entry(const std::string& key, std::optional<std::string> version = std::nullopt,
                   Hive hive = Hive::LocalMachine, RegistryView view = RegistryView::Bits64) {
    entry(hive, view, key, RegistryValue::text("Photo"), RegistryValue::text("Kesmark"),
          version ? std::optional(RegistryValue::text(*version)) : std::nullopt);
  }
  // Creates the parent folders too and returns the path, so a test can place a file and compare
  // with it in one step.
  fs::path touch(const fs::path& file) {
    fs::create_directories(file.parent_path());
    test_files::write_file(file.parent_path(), utf8(file.filename()), "MZ");
    return file;
  }
  // The result points into the fixture: registry entries and variables added later are still seen,
  // but it must not outlive the test.
  DetectionSources sources() {
    DetectionSources s;
    s.registry = &registry;
    s.environment = [this](std::string_view name) -> std::optional<std::string> {
      auto found = environment.find(std::string(name));
      // An unknown name answers nullopt, so the real program folders of the machine are never
      // searched.
      if (found == environment.end()) return std::nullopt;
      return found->second;
    };
    return s;
  }
  std::vector<std::string> keys(const model::ProfileApp& app) {
    std::vector<std::string> out;
    for (const InstalledProduct& p : find_installed_products(app, sources())) out.push_back(p.key_name);
    return out;
  }

  testsupport::RegistryFixture registry;
  std::map<std::string, std::string> environment;
  testsupport::TempDir dir;
};

TEST_F(DetectionTest, TakesOnlyEntriesOfTheMakerUnderTheAppsNames) {
  struct Case {
    const char* key;
    std::optional<RegistryValue> name;
    std::optional<RegistryValue> publisher;
    bool taken;
  };
  // Name and publisher must both be plain or expandable text and match exactly. Case counts
  // ("kesmark"), and so does a trailing blank ("Kesmark "). Numbers, multi-strings and binary data
  // are rejected even where their content would resemble the name.
  const std::vector<Case> cases = {
      {"ok", RegistryValue::text("Photo"), RegistryValue::text("Kesmark"), true},
      {"expand", RegistryValue::text("Photo", platform::RegistryType::ExpandString),
       RegistryValue::text("Kesmark", platform::RegistryType::ExpandString), true},
      {"alt", RegistryValue::text("Photo Classic"), RegistryValue::text("Kesmark"), true},
      {"no-publisher", RegistryValue::text("Photo"), std::nullopt, false},
      {"lower", RegistryValue::text("Photo"), RegistryValue::text("kesmark"), false},
      {"blank", RegistryValue::text("Photo"), RegistryValue::text("Kesmark "), false},
      {"dword", RegistryValue::text("Photo"), RegistryValue::dword(1), false},
      {"other-name", RegistryValue::text("Photos"), RegistryValue::text("Kesmark"), false},
      {"multi", RegistryValue::multi_text({"Photo", "x"}), RegistryValue::text("Kesmark"), false},
      {"binary-name", RegistryValue::binary({'P', 0, 'h', 0}), RegistryValue::text("Kesmark"), false},
      {"no-name", std::nullopt, RegistryValue::text("Kesmark"), false},
  };
  for (const Case& c : cases) entry(Hive::LocalMachine, RegistryView::Bits64, c.key, c.name, c.publisher);
  // A subkey that can't be read must be skipped without losing the entries beside it.
  registry.add_unreadable_subkey(Hive::LocalMachine, kUninstall, RegistryView::Bits64);

  model::ProfileApp app = photo();
  // Makes the "alt" case valid: further uninstall names count the same as the app's own name.
  app.uninstall_names = {"Photo Classic"};
  const std::vector<std::string> found = keys(app);
  for (const Case& c : cases) {
    const bool listed = std::find(found.begin(), found.end(), c.key) != found.end();
    EXPECT_EQ(listed, c.taken) << c.key;
  }
}

TEST_F(DetectionTest, ListsASubkeyNameOnceFromItsFirstPlace) {
  // Places are searched in the order 64-bit machine, 32-bit machine, current user. Every copy that
  // should win has 1.0.0 and every one that should lose has 9.0.0, so choosing the highest version
  // instead of the first place would show.
  maker_entry("{A}", "1.0.0", Hive::LocalMachine, RegistryView::Bits64);
  maker_entry("{A}", "9.0.0", Hive::LocalMachine, RegistryView::Bits32);
  maker_entry("{B}", "1.0.0", Hive::LocalMachine, RegistryView::Bits32);
  maker_entry("{B}", "9.0.0", Hive::CurrentUser, RegistryView::Default);
  maker_entry("{C}", "1.0.0", Hive::CurrentUser, RegistryView::Default);

  const std::vector<InstalledProduct> found = find_installed_products(photo(), sources());
  ASSERT_EQ(found.size(), 3u);
  for (const InstalledProduct& p : found) EXPECT_EQ(p.version, model::parse_version("1.0.0")) << p.key_name;
  EXPECT_EQ(keys(photo()), (std::vector<std::string>{"{A}", "{B}", "{C}"}));
}

TEST_F(DetectionTest, PutsEntriesWithoutVersionFirstThenTheHighest) {
  maker_entry("v2", "2.0.0");
  maker_entry("none");
  maker_entry("v1.2", "1.2.0");
  // Written with a "v" and only two parts, it must still parse, and it ranks above 1.2.0 because
  // parts compare as numbers: 10 is more than 2.
  maker_entry("v1.10", "v1.10");
  maker_entry("bad", "not a version");
  // A version stored as a number isn't text, so the entry stays listed but counts as unversioned.
  entry(Hive::LocalMachine, RegistryView::Bits64, "dword", RegistryValue::text("Photo"), RegistryValue::text("Kesmark"),
        RegistryValue::dword(3));
  maker_entry("v2-again", "2.0.0", Hive::CurrentUser, RegistryView::Default);

  // The registry lists subkeys in its own order; the unversioned ones keep it among themselves.
  const std::vector<std::string> found = keys(photo());
  // Has to stop the test on a mismatch, since the iterators below reach three places into the
  // list.
  ASSERT_EQ(found.size(), 7u);
  std::vector<std::string> unversioned(found.begin(), found.begin() + 3);
  std::sort(unversioned.begin(), unversioned.end());
  EXPECT_EQ(unversioned, (std::vector<std::string>{"bad", "dword", "none"}));
  // Equal versions keep the order in which they were found, so "v2" from the machine hive stays
  // ahead of "v2-again" from the user's.
  EXPECT_EQ(std::vector<std::string>(found.begin() + 3, found.end()),
            (std::vector<std::string>{"v2", "v2-again", "v1.10", "v1.2"}));

  const std::optional<model::InstalledApp> installed = installed_product_version(photo(), sources());
  ASSERT_TRUE(installed);
  // The first entry of the sorted list is taken, so one unversioned entry hides the known 2.0.0.
  EXPECT_EQ(installed->version, std::nullopt);
  EXPECT_EQ(installed->origin, model::InstallOrigin::WindowsInstaller);
}

TEST_F(DetectionTest, FindsTheExecutableThroughAppPathsWithoutItsQuotes) {
  maker_entry("{A}", "1.0.0");
  const fs::path exe = touch(dir / "bin" / "photo.exe");
  const std::string key = std::string(kAppPaths) + "\\photo.exe";
  // Two quotes in front and one behind: all of them are stripped, even though they don't pair up.
  // The value sits in the 32-bit view while the product is in the 64-bit one, so both views are
  // searched.
  registry.set(Hive::LocalMachine, key, "", RegistryValue::text("\"\"" + utf8(exe) + "\""), RegistryView::Bits32);

  const std::optional<model::InstalledApp> installed = installed_product_version(photo(), sources());
  ASSERT_TRUE(installed);
  EXPECT_EQ(installed->location, utf8(exe));
  EXPECT_EQ(installed->package, "{A}");
  EXPECT_EQ(installed->version, model::parse_version("1.0.0"));
}

TEST_F(DetectionTest, AppPathsValuesThatNameNoFileFallBackToTheFolders) {
  maker_entry("{A}", "1.0.0");
  model::ProfileApp app = photo();
  app.aliases = {"photo-cli"};
  const std::string key = std::string(kAppPaths) + "\\photo.exe";
  registry.set(Hive::LocalMachine, key, "", RegistryValue::text(utf8(dir / "missing.exe")), RegistryView::Bits64);
  registry.set(Hive::LocalMachine, key, "", RegistryValue::text(utf8(dir / "gone.exe")), RegistryView::Bits32);
  // HKCU is never searched for App Paths.
  registry.set(Hive::CurrentUser, key, "", RegistryValue::text(utf8(touch(dir / "user.exe"))));
  // Both machine values name missing files, and the user's value, whose file does exist, is
  // ignored, so nothing is found.
  EXPECT_EQ(find_installed_products(app, sources()).at(0).executable, std::nullopt);

  environment["ProgramFiles"] = utf8(dir / "pf");
  const fs::path alias = touch(dir / "pf" / "Photo" / "photo-cli.exe");
  // The folder search joins the variable's folder, the app's name and an alias with ".exe" added.
  EXPECT_EQ(find_installed_products(app, sources()).at(0).executable, alias);

  // Only the quotes around the value go; one inside it stays part of the path.
  const fs::path odd = touch(dir / "a\"b.exe");
  // Windows forbids this character in file names. The checks above have already run by then, so
  // only the last one is skipped.
  if (!fs::exists(odd)) GTEST_SKIP() << "this file system takes no double quote in a file name";
  registry.set(Hive::LocalMachine, key, "", RegistryValue::text(utf8(odd) + "\""), RegistryView::Bits32);
  // The alias file still exists, so this also shows that a valid App Paths value goes before the
  // folders.
  EXPECT_EQ(find_installed_products(app, sources()).at(0).executable, odd);
}

TEST_F(DetectionTest, SearchesTheInstallLocationThenTheProgramFilesFolders) {
  model::ProfileApp app = photo();
  app.uninstall_names = {"Photo Classic"};
  entry(Hive::LocalMachine, RegistryView::Bits64, "{A}", RegistryValue::text("Photo"), RegistryValue::text("Kesmark"),
        std::nullopt, utf8(dir / "loc"));
  environment["ProgramW6432"] = utf8(dir / "w6432");
  environment["ProgramFiles(x86)"] = utf8(dir / "x86");

  // Files are added from the weakest place to the strongest and none is removed, so each check
  // shows the new one overtaking those before it. This first one is found under a further
  // uninstall name in the x86 folder.
  const fs::path x86 = touch(dir / "x86" / "Photo Classic" / "photo.exe");
  EXPECT_EQ(find_installed_products(app, sources()).at(0).executable, x86);
  const fs::path w6432 = touch(dir / "w6432" / "Photo" / "photo.exe");
  EXPECT_EQ(find_installed_products(app, sources()).at(0).executable, w6432);
  const fs::path loc = touch(dir / "loc" / "photo.exe");
  EXPECT_EQ(find_installed_products(app, sources()).at(0).executable, loc);
}

TEST_F(DetectionTest, AnEntryWithoutExecutableIsLocatedByTheAppsName) {
  entry(Hive::CurrentUser, RegistryView::Default, "{A}", RegistryValue::text("Photo"), RegistryValue::text("Kesmark"),
        RegistryValue::text("3.1"), "");
  const std::optional<model::InstalledApp> installed = installed_product_version(photo(), sources());
  ASSERT_TRUE(installed);
  // Without an executable the app's name serves as the location, so the field is never left blank
  // for an installed product.
  EXPECT_EQ(installed->location, "Photo");
  EXPECT_EQ(installed->version, model::parse_version("3.1.0"));
  EXPECT_EQ(installed->origin, model::InstallOrigin::WindowsInstaller);

  // Sources with nothing filled in must give no result rather than fail.
  EXPECT_EQ(installed_product_version(photo(), DetectionSources{}), std::nullopt);
}

TEST(ExeCandidates, FirstNameThenTheFurtherOnes) {
  const fs::path folder = "F";
  EXPECT_EQ(exe_candidates(folder, "a", {"b", "c"}),
            (std::vector<fs::path>{folder / "a.exe", folder / "b.exe", folder / "c.exe"}));
  // A missing first name is skipped and leaves no gap; the further names keep their order.
  EXPECT_EQ(exe_candidates(folder, std::nullopt, {"b", "c"}),
            (std::vector<fs::path>{folder / "b.exe", folder / "c.exe"}));
  EXPECT_TRUE(exe_candidates(folder, std::nullopt, {}).empty());
}

TEST_F(DetectionTest, TheManifestCountsWhileItsPathExists) {
  ASSERT_TRUE(model::set_base_profile(profile_without_catalogs()));

  model::Manifest manifest;
  model::Record record;
  record.version = "2.1";
  record.path = dir / "Photo";
  manifest.apps["photo"] = record;
  fs::create_directories(record.path);
  // The registry holds the app as well, so the checks below show that the manifest goes first.
  maker_entry("{A}", "1.0.0");

  std::optional<model::InstalledApp> installed =
      detect_installed_version(*model::active_profile(), photo(), manifest, sources());
  ASSERT_TRUE(installed);
  EXPECT_EQ(installed->origin, model::InstallOrigin::Launcher);
  EXPECT_EQ(installed->version, model::parse_version("2.1.0"));
  EXPECT_EQ(installed->location, utf8(record.path));
  EXPECT_EQ(installed->package, std::nullopt);

  // A version that can't be parsed doesn't invalidate the record; the app still counts as
  // installed, with its version unknown.
  manifest.apps["photo"].version = "tomorrow";
  installed = detect_installed_version(*model::active_profile(), photo(), manifest, sources());
  ASSERT_TRUE(installed);
  EXPECT_EQ(installed->version, std::nullopt);

  // With the path gone the record no longer counts, and detection falls through to the registry
  // entry. The folder is empty, so a plain remove is enough.
  fs::remove(record.path);
  installed = detect_installed_version(*model::active_profile(), photo(), manifest, sources());
  ASSERT_TRUE(installed);
  EXPECT_EQ(installed->origin, model::InstallOrigin::WindowsInstaller);
  EXPECT_EQ(installed->package, "{A}");
}

TEST_F(DetectionTest, TheOstrelProductHasItsOwnDetectionOnlyInCatalogMode) {
  model::ProfileApp ostrel;
  ostrel.id = "ostrel";
  ostrel.name = "Photo";  // so that the registry entry names it
  maker_entry("{A}", "1.0.0");
  DetectionSources s = sources();
  int asked = 0;
  // Counts its calls and finds nothing. The first check therefore shows that its answer is final:
  // the matching registry entry isn't used as a fallback.
  s.detect_ostrel = [&](const model::ProfileApp&) {
    ++asked;
    return std::optional<model::InstalledApp>();
  };
  EXPECT_EQ(detect_installed_version(*model::active_profile(), ostrel, model::Manifest{}, s),
            std::nullopt);  // built-in: catalog mode
  EXPECT_EQ(asked, 1);

  // The first half already used the built-in profile, so the profile state is reset before another
  // base is set.
  testsupport::reset_profile_state();
  ASSERT_TRUE(model::set_base_profile(profile_without_catalogs()));
  const std::optional<model::InstalledApp> installed =
      detect_installed_version(*model::active_profile(), ostrel, model::Manifest{}, s);
  ASSERT_TRUE(installed);
  EXPECT_EQ(installed->package, "{A}");
  // Still one call: outside catalog mode the app goes through the ordinary detection, which finds
  // "{A}".
  EXPECT_EQ(asked, 1);
}

TEST(InstallOrigin, LabelsAndRunningChecks) {
  EXPECT_EQ(model::origin_label(model::InstallOrigin::Launcher), "Tolvane");
  EXPECT_EQ(model::origin_label(model::InstallOrigin::WindowsInstaller), std::nullopt);
  EXPECT_EQ(model::origin_label(model::InstallOrigin::ArchPackage), "Arch package (AUR)");
  EXPECT_EQ(model::origin_label(model::InstallOrigin::SystemBinary), "System binary");
  unsigned bits = 0;
  for (unsigned v = 0; v <= 8; ++v) {
    if (model::has_running_check(static_cast<model::InstallOrigin>(v))) bits |= 1u << v;
  }
  // Bit v is set when origin value v has a running check. 135 is 1 + 2 + 4 + 128, so values 0, 1,
  // 2 and 7 have one, while 3 to 6 and 8 don't. Renumbering the origins changes this sum.
  EXPECT_EQ(bits, 135u);
}

}  // namespace
}  // namespace tolvane::native
