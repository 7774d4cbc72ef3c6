/*
 * Checks the stores that make the program start at login: a value under the registry's Run key,
 * and a desktop entry in an autostart folder. Both are used through the same present, write and
 * remove calls, and the tests then look at the registry or the file directly to see what was
 * stored. The registry tests run on a fixture and the XDG ones in a temporary folder. The last
 * test uses the store that the running system really has.
 */
#include "platform/login_item.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "test_helpers.h"
#include "testsupport/registry_fixture.h"

namespace tolvane::platform {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps line ends as they are, so the text can be compared byte for byte. A file that
// can't be opened reads as an empty string.
std::string read_all(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A missing Run key and a value that can't be read both come back as nullopt, so callers can't
// tell them apart.
std::optional<RegistryValue> run_value(const Registry& registry) {
  Result<std::unique_ptr<RegistryKey>> key = registry.open_key(Hive::CurrentUser, kRunKey);
  if (!key) return std::nullopt;
  Result<RegistryValue> value = (*key)->read(kRunValueName);
  if (!value) return std::nullopt;
  return *value;
}

TEST(RunKeyLoginItem, OneQuotedValueWithTheCurrentPath) {
  // The test and the store share this registry, which lets the test read what the store wrote.
  auto registry = std::make_shared<testsupport::RegistryFixture>();
  auto store = run_key_login_item(registry);
  EXPECT_FALSE(store->present());  // no Run key at all
  ASSERT_TRUE(store->write("C:\\Users\\Ann Lee\\Tolvane\\tolvane.exe"));
  ASSERT_TRUE(store->write("D:\\Moved Here\\tolvane.exe"));
  EXPECT_TRUE(store->present());
  // The second path has replaced the first. The quotes keep the space in "Moved Here" from ending
  // the program's name, and the option stays outside them.
  EXPECT_EQ(run_value(*registry), RegistryValue::text("\"D:\\Moved Here\\tolvane.exe\" --hidden"));
  Result<std::unique_ptr<RegistryKey>> key = registry->open_key(Hive::CurrentUser, kRunKey);
  ASSERT_TRUE(key);
  EXPECT_EQ((*key)->value_names()->names, std::vector<std::string>{"Tolvane"});
  ASSERT_TRUE(store->remove());
  // Removing what is already gone counts as success.
  ASSERT_TRUE(store->remove());
  EXPECT_FALSE(store->present());
}

TEST(RunKeyLoginItem, AnyTextTypeReadsAsOnAndOtherTypesAsOff) {
  struct Case {
    RegistryValue value;
    bool on;
  };
  const Case cases[] = {
      {RegistryValue::text("\"C:\\old\\tolvane.exe\" --hidden"), true},
      {RegistryValue::text("%LOCALAPPDATA%\\tolvane.exe", RegistryType::ExpandString), true},
      {RegistryValue::multi_text({"one", "two"}), true},
      {RegistryValue::dword(1), false},
      {RegistryValue::binary({1, 2, 3}), false},
  };
  for (const Case& c : cases) {
    auto registry = std::make_shared<testsupport::RegistryFixture>();
    registry->set(Hive::CurrentUser, kRunKey, "Tolvane", c.value);
    auto store = run_key_login_item(registry);
    EXPECT_EQ(store->present(), c.on) << static_cast<int>(c.value.type);
    ASSERT_TRUE(store->remove());
    // The value goes even when its type made present() answer false, as with the dword row.
    EXPECT_FALSE(run_value(*registry));
  }
}

TEST(XdgLoginItem, TheEntryStartsTheQuotedProgramHidden) {
  test::TempFolder dir;
  // Neither level of this folder exists yet, so write has to make both.
  const fs::path folder = dir.path() / "config" / "autostart";
  auto store = xdg_login_item(folder);
  EXPECT_FALSE(store->present());
  ASSERT_TRUE(store->write("/opt/My Apps/tolvane"));
  EXPECT_TRUE(store->present());
  EXPECT_EQ(read_all(folder / "tolvane.desktop"),
            "[Desktop Entry]\nType=Application\nName=Tolvane\nExec=\"/opt/My Apps/tolvane\" --hidden\n"
            "X-GNOME-Autostart-enabled=true\n");
  ASSERT_TRUE(store->remove());
  ASSERT_TRUE(store->remove());
  EXPECT_FALSE(store->present());
  EXPECT_FALSE(fs::exists(folder / "tolvane.desktop.tmp"));
}

TEST(XdgLoginItem, ReservedCharactersAreEscapedAndControlCharactersRefused) {
  const Result<std::string> text = desktop_entry_text("/a\"b`c$d\\e%f");
  ASSERT_TRUE(text);
  // Two layers of escaping add up here. Inside the quotes a backslash goes before ", `, $ and \,
  // then each backslash is doubled for the entry's string value. So " ends up with two backslashes
  // before it, and one backslash becomes four. A percent sign is doubled because a single one
  // would start a field code.
  EXPECT_NE(text->find("Exec=\"/a\\\\\"b\\\\`c\\\\$d\\\\\\\\e%%f\" --hidden\n"), std::string::npos) << *text;
  // A line break let through would end the Exec line and begin a second one.
  EXPECT_FALSE(desktop_entry_text("/tmp/evil\nExec=rm"));
  test::TempFolder dir;
  EXPECT_FALSE(xdg_login_item(dir.path())->write("/tmp/tab\there"));
  EXPECT_FALSE(fs::exists(dir.path() / "tolvane.desktop"));
}

TEST(LoginItemProgram, AnAppImageCountsOnlyFromInsideItsMount) {
  test::TempFolder dir;
  const fs::path base = dir.path();
  const std::string image = (base / "Tolvane.AppImage").string();
  const std::string mount = (base / ".mount_Tolv1x").string();
  const fs::path inside = base / ".mount_Tolv1x" / "usr" / "bin" / "tolvane";
  const fs::path outside = base / "bin" / "tolvane";
  EXPECT_EQ(appimage_program(image, mount, inside), fs::path(image));
  EXPECT_EQ(appimage_program(image, mount + "/", inside), fs::path(image));
  EXPECT_EQ(appimage_program(image, mount, outside), std::nullopt);
  EXPECT_EQ(appimage_program(image, mount + "2", inside), std::nullopt);  // a sibling, not the mount
  EXPECT_EQ(appimage_program(image, std::nullopt, inside), std::nullopt);
  EXPECT_EQ(appimage_program(std::nullopt, mount, inside), std::nullopt);
  EXPECT_EQ(appimage_program("Tolvane.AppImage", mount, inside), std::nullopt);  // not absolute
  // The mount folder itself isn't a program inside it.
  EXPECT_EQ(appimage_program(image, mount, base / ".mount_Tolv1x"), std::nullopt);
}

TEST(SystemLoginItem, TurnsOnAndOffInThisSystemsPlace) {
  test::TempFolder dir;
  // This sends the desktop entry to the temporary folder. On Windows the entry is looked up in the
  // system registry instead.
  test::ScopedEnv config("XDG_CONFIG_HOME", dir.path().string());
  auto store = system_login_item();
  const bool was_on = store->present();
  const Result<fs::path> program = login_item_program();
  ASSERT_TRUE(program) << program.error();
  ASSERT_TRUE(store->write(*program));
  EXPECT_TRUE(store->present());
  if (test::kWindows) {
    auto registry = open_system_registry();
    EXPECT_EQ(run_value(*registry), RegistryValue::text(run_value_text(*program)));
  } else {
    EXPECT_TRUE(fs::is_regular_file(dir.path() / "autostart" / "tolvane.desktop"));
  }
  ASSERT_TRUE(store->remove());
  EXPECT_FALSE(store->present());
  // Checked last, so that a login item found at the start doesn't keep the steps above from
  // running.
  EXPECT_FALSE(was_on);
}

}  // namespace
}  // namespace tolvane::platform
