// The same behaviour from every registry: the in-memory fixture, a file-kept store, and the
// system registry (the real one under Wine or Windows, the stand-in file on Linux).

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

#include "platform/registry.h"
#include "registry_test_access.h"
#include "test_helpers.h"
#include "testsupport/registry_fixture.h"

namespace tolvane::platform {
namespace {

using test::ScopedEnv;
using test::TempFolder;

// Hides which registry a test runs on. Tests build their paths below `base`, so they touch nothing
// outside it in HKCU.
class Harness {
 public:
  virtual ~Harness() = default;
  virtual Registry& registry() = 0;
  // An HKCU path that this test may fill.
  std::string base = "Software\\TolvaneTest";
};

class FixtureHarness final : public Harness {
 public:
  Registry& registry() override { return fixture_; }

 private:
  testsupport::RegistryFixture fixture_;
};

class FileHarness final : public Harness {
 public:
  Registry& registry() override { return *registry_; }

 private:
  TempFolder folder_;
  // folder_ is declared first because this initializer uses its path; members are destroyed in
  // reverse order, so the store also goes before its folder.
  std::unique_ptr<Registry> registry_ = open_file_registry(folder_.path() / "registry");
};

class SystemHarness final : public Harness {
 public:
  // The system registry may be the user's real one and outlives the test, so each run gets its own
  // key name and cannot meet leftovers of another run.
  SystemHarness() { base = "Software\\TolvaneTest\\" + test::unique_name("run"); }
  // A destructor body runs before the members are destroyed, so XDG_DATA_HOME still points at the
  // temporary folder while the tree is deleted.
  ~SystemHarness() override { test::delete_user_key_tree(base); }
  Registry& registry() override { return *registry_; }

 private:
  // On Linux the system registry lives in the data folder; keep it out of the user's own.
  TempFolder folder_;
  // The order of these three members matters: the folder must exist before its path is put in the
  // environment, and the variable must be set before open_system_registry() runs.
  ScopedEnv data_home_{"XDG_DATA_HOME", folder_.path().string()};
  std::unique_ptr<Registry> registry_ = open_system_registry();
};

// Holds a factory instead of a ready harness, so that each test builds its own and no values pass
// from one test to the next.
struct Kind {
  const char* name;
  std::function<std::unique_ptr<Harness>()> make;
};

// Each TEST_P below runs once for each Kind in the list further down. Tests write through create()
// and read back through open(), which gives a separate read-only handle.
class RegistryBehaviour : public testing::TestWithParam<Kind> {
 protected:
  void SetUp() override { harness_ = GetParam().make(); }
  Registry& registry() { return harness_->registry(); }
  std::string path(const std::string& below) const { return harness_->base + "\\" + below; }

  // Uses EXPECT because a gtest ASSERT cannot leave a function that returns a value. On failure
  // the error is recorded and null returned, so callers check the pointer before using it.
  std::unique_ptr<RegistryKey> create(const std::string& below) {
    auto key = registry().create_user_key(path(below));
    EXPECT_TRUE(key.ok()) << key.error();
    return key.ok() ? std::move(*key) : nullptr;
  }

  std::unique_ptr<RegistryKey> open(const std::string& below) {
    auto key = registry().open_key(Hive::CurrentUser, path(below));
    EXPECT_TRUE(key.ok()) << key.error();
    return key.ok() ? std::move(*key) : nullptr;
  }

  // Registries may list names in different orders, so tests compare sets. A set also drops
  // duplicates; where a repeated name would matter, count the names themselves.
  static std::set<std::string> sorted(const RegistryNames& names) {
    return std::set<std::string>(names.names.begin(), names.names.end());
  }

  std::unique_ptr<Harness> harness_;
};

TEST_P(RegistryBehaviour, EveryValueTypeRoundTripsWithItsExactBytes) {
  using Bytes = std::vector<std::uint8_t>;
  // Data with a telling shape: 0xFEDCBA98 has four different bytes and its top bit set, and the
  // qword has its highest and lowest bits set, so swapped, cut or sign-extended numbers show up.
  // The 10000 bytes exceed what a small fixed read buffer would hold.
  const std::vector<std::pair<std::string, RegistryValue>> values = {
      {"none", {RegistryType::None, {1, 2, 3}}},
      {"sz", RegistryValue::text("C:\\Program Files\\Tolvane\\tolvane.exe")},
      {"expand", RegistryValue::text("%LOCALAPPDATA%\\Tolvane", RegistryType::ExpandString)},
      {"binary", RegistryValue::binary({0, 0xFF, 0x80, 0x7F, 0})},
      {"dword", RegistryValue::dword(0xFEDCBA98)},
      {"dword-be", RegistryValue::dword_big_endian(4317)},
      {"link", {RegistryType::Link, {0x5C, 0, 0x41, 0}}},
      {"multi", RegistryValue::multi_text({"first", "", "third \xE6\x97\xA5\xE6\x9C\xAC"})},
      {"resource-list", {RegistryType::ResourceList, {9, 8, 7, 6}}},
      {"full-resource", {RegistryType::FullResourceDescriptor, {1}}},
      {"requirements", {RegistryType::ResourceRequirementsList, {2, 2}}},
      {"qword", RegistryValue::qword(0x8000000000000001ull)},
      // Sizes that readers must refuse, and an empty value, keep their exact size too.
      {"dword-3", {RegistryType::Dword, {1, 2, 3}}},
      {"qword-5", {RegistryType::Qword, {1, 2, 3, 4, 5}}},
      {"binary-empty", {RegistryType::Binary, {}}},
      {"large", {RegistryType::Binary, Bytes(10000, 0xA5)}},
  };
  auto writer = create("Types");
  ASSERT_TRUE(writer);
  for (const auto& [name, value] : values) {
    auto written = writer->write(name, value);
    EXPECT_TRUE(written.ok()) << name << ": " << written.error();
  }
  auto reader = open("Types");
  ASSERT_TRUE(reader);
  for (const auto& [name, value] : values) {
    auto read = reader->read(name);
    ASSERT_TRUE(read.ok()) << name << ": " << read.error();
    // The type is compared as a number, which also gives a readable message when it differs.
    EXPECT_EQ(static_cast<std::uint32_t>(read->type), static_cast<std::uint32_t>(value.type)) << name;
    EXPECT_EQ(read->data, value.data) << name;
  }
  // The strings are joined with line breaks, so the empty one in the middle survives as an empty
  // line between "first" and "third".
  EXPECT_EQ(reader->read_text("multi").value(), "first\n\nthird \xE6\x97\xA5\xE6\x9C\xAC");
  // The variable comes back as written; read_text() does not expand it.
  EXPECT_EQ(reader->read_text("expand").value(), "%LOCALAPPDATA%\\Tolvane");
  EXPECT_EQ(reader->read_u32("dword").value(), 0xFEDCBA98u);
  // 4317 is 0x10DD, stored as 00 00 10 DD. read_u32() has to go by the type to turn the bytes
  // round; read as little-endian they would give 0xDD100000.
  EXPECT_EQ(reader->read_u32("dword-be").value(), 4317u);
  EXPECT_EQ(reader->read_u64("qword").value(), 0x8000000000000001ull);
  // The raw read above returned these three bytes unchanged; the typed readers instead insist on
  // the full 4 or 8 bytes and do not pad.
  EXPECT_FALSE(reader->read_u32("dword-3").ok());
  EXPECT_FALSE(reader->read_u64("qword-5").ok());
  EXPECT_FALSE(reader->read_text("dword").ok());
  EXPECT_EQ(sorted(reader->value_names().value()).size(), values.size());
}

TEST_P(RegistryBehaviour, NamesIgnoreCaseAndAWriteReplacesTheEarlierValue) {
  auto key = create("Run");
  ASSERT_TRUE(key);
  ASSERT_TRUE(key->write("Tolvane", RegistryValue::dword(1)).ok());
  // Both the case of the name and the type differ from the first write, yet this must replace the
  // dword and not add a second value.
  ASSERT_TRUE(key->write("TOLVANE", RegistryValue::text("\"C:\\T\\tolvane.exe\" --hidden")).ok());
  EXPECT_EQ(key->read_text("tolvane").value(), "\"C:\\T\\tolvane.exe\" --hidden");
  // Counts the list itself, since two entries differing in case would mean that the old value was
  // kept.
  EXPECT_EQ(key->value_names().value().names.size(), 1u);

  // The key itself is found under another case as well.
  auto again = registry().open_key(Hive::CurrentUser, path("RUN"));
  ASSERT_TRUE(again.ok()) << again.error();
  EXPECT_TRUE((*again)->read("Tolvane").ok());
}

TEST_P(RegistryBehaviour, DefaultValueAndUnusualNames) {
  auto key = create("App Paths\\tolvane.exe");
  ASSERT_TRUE(key);
  // The empty name is the default value. A backslash separates keys in a path but is an ordinary
  // character in a value name. "%41@" uses the file format's own escape and default-value signs,
  // and must not come back as "A@".
  const std::vector<std::string> names = {
      "", "with space", "back\\slash", "\xD8\xB9\xD8\xB1\xD8\xA8\xD9\x8A", "emoji \xF0\x9F\x98\x80", "%41@"};
  // Each value contains its own name, so a mix-up between two names shows as wrong text.
  for (const auto& name : names) ASSERT_TRUE(key->write(name, RegistryValue::text("v:" + name)).ok()) << name;
  auto reader = open("App Paths\\tolvane.exe");
  ASSERT_TRUE(reader);
  for (const auto& name : names) EXPECT_EQ(reader->read_text(name).value(), "v:" + name) << name;
  EXPECT_EQ(sorted(reader->value_names().value()), std::set<std::string>(names.begin(), names.end()));
}

TEST_P(RegistryBehaviour, DeletingAValueThatIsGoneSucceeds) {
  auto key = create("Run");
  ASSERT_TRUE(key);
  ASSERT_TRUE(key->write("Tolvane", RegistryValue::text("x")).ok());
  ASSERT_TRUE(key->write("Other", RegistryValue::text("y")).ok());
  // Deletes under another case; the second delete below finds nothing and must still succeed, so
  // callers need not check first whether the value is there.
  EXPECT_TRUE(key->delete_value("TOLVANE").ok());
  EXPECT_FALSE(key->read("Tolvane").ok());
  EXPECT_TRUE(key->delete_value("Tolvane").ok());
  EXPECT_EQ(key->read_text("Other").value(), "y");
}

TEST_P(RegistryBehaviour, CreatingAKeyMakesItsParentsAndSubkeysAreListed) {
  ASSERT_TRUE(create("Tree\\b"));
  ASSERT_TRUE(create("Tree\\A"));
  ASSERT_TRUE(create("Tree\\C\\Deep\\Deeper"));
  // The literal is split because a hex escape takes in as many hex digits as follow: joined,
  // "\x9C" would swallow the "be" of "bersicht".
  ASSERT_TRUE(
      create("Tree\\\xC3\x9C"
             "bersicht \xE6\x97\xA5"));
  auto tree = open("Tree");
  ASSERT_TRUE(tree);
  // Just the direct children count: "Deep" and "Deeper" must not appear, although the same call
  // that made "C" made them.
  const auto names = tree->subkey_names().value();
  EXPECT_EQ(names.unreadable, 0u);
  EXPECT_EQ(sorted(names), (std::set<std::string>{"A", "b", "C",
                                                  "\xC3\x9C"
                                                  "bersicht \xE6\x97\xA5"}));
  EXPECT_TRUE(open("Tree\\C\\Deep").get() != nullptr);
  // The deepest key was named in full and has no children, so its list is empty and not an error.
  EXPECT_TRUE(open("Tree\\C\\Deep\\Deeper")->subkey_names().value().names.empty());
  EXPECT_TRUE(tree->value_names().value().names.empty());
}

TEST_P(RegistryBehaviour, ReadOnlyKeysRefuseChanges) {
  auto writer = create("Locked");
  ASSERT_TRUE(writer);
  ASSERT_TRUE(writer->write("v", RegistryValue::dword(7)).ok());
  auto reader = open("Locked");
  ASSERT_TRUE(reader);
  // open_key() gives a handle without write access, even though the same user created the key a
  // moment ago. The value must still be 7 after both refusals.
  EXPECT_FALSE(reader->write("v", RegistryValue::dword(8)).ok());
  EXPECT_FALSE(reader->delete_value("v").ok());
  EXPECT_EQ(reader->read_u32("v").value(), 7u);
}

TEST_P(RegistryBehaviour, MissingKeysAndValuesAreErrors) {
  auto missing = registry().open_key(Hive::CurrentUser, path("Nowhere\\At All"));
  ASSERT_FALSE(missing.ok());
  EXPECT_FALSE(missing.error().empty());
  auto key = create("Empty");
  ASSERT_TRUE(key);
  auto value = key->read("absent");
  ASSERT_FALSE(value.ok());
  EXPECT_FALSE(value.error().empty());
  // A new key has no default value until one is written, so the empty name is an error like any
  // other absent value.
  EXPECT_FALSE(key->read("").ok());
  EXPECT_FALSE(key->read_text("absent").ok());
}

TEST_P(RegistryBehaviour, AnOpenKeySeesLaterChanges) {
  // The handle from create() is dropped at once, and the reader is opened before any change is
  // made. What it reports later can therefore not come from its opening.
  auto reader = [&] {
    create("Live");
    return open("Live");
  }();
  ASSERT_TRUE(reader);
  auto writer = create("Live");
  ASSERT_TRUE(writer->write("ProxyEnable", RegistryValue::dword(1)).ok());
  EXPECT_EQ(reader->read_u32("ProxyEnable").value(), 1u);
  // The subkey list has to be as fresh as the values: the reader was opened when there was no
  // child.
  ASSERT_TRUE(create("Live\\Child"));
  EXPECT_EQ(reader->subkey_names().value().names, std::vector<std::string>{"Child"});
}

// The lambda at the end turns each Kind's name into the test's suffix, so gtest needs the names to
// be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    AllRegistries, RegistryBehaviour,
    testing::Values(Kind{"Fixture", [] { return std::unique_ptr<Harness>(std::make_unique<FixtureHarness>()); }},
                    Kind{"File", [] { return std::unique_ptr<Harness>(std::make_unique<FileHarness>()); }},
                    Kind{"System", [] { return std::unique_ptr<Harness>(std::make_unique<SystemHarness>()); }}),
    [](const testing::TestParamInfo<Kind>& info) { return std::string(info.param.name); });

// --- Views -----------------------------------------------------------------------------------

// Checks what a registry holding the fixture below shows in each view.
void expect_views(const Registry& registry) {
  auto in64 = registry.open_key(Hive::LocalMachine, "SOFTWARE\\Kesmark\\Probe", RegistryView::Bits64);
  auto in32 = registry.open_key(Hive::LocalMachine, "SOFTWARE\\Kesmark\\Probe", RegistryView::Bits32);
  // Names no view and uses lower case: the default must be the 64-bit view, and matching must
  // ignore case there too.
  auto by_default = registry.open_key(Hive::LocalMachine, "software\\kesmark\\probe");
  ASSERT_TRUE(in64.ok()) << in64.error();
  ASSERT_TRUE(in32.ok()) << in32.error();
  ASSERT_TRUE(by_default.ok()) << by_default.error();
  EXPECT_EQ((*in64)->read_text("Bits").value(), "64");
  EXPECT_EQ((*in32)->read_text("Bits").value(), "32");
  EXPECT_EQ((*by_default)->read_text("Bits").value(), "64");

  // The 32-bit view's keys are also visible where the 64-bit view keeps them.
  auto node = registry.open_key(Hive::LocalMachine, "SOFTWARE\\WOW6432Node\\Kesmark\\Probe", RegistryView::Bits64);
  ASSERT_TRUE(node.ok()) << node.error();
  EXPECT_EQ((*node)->read_text("Bits").value(), "32");
  // The path already names WOW6432Node, so the 32-bit view must not redirect it a second time to a
  // WOW6432Node below WOW6432Node.
  auto same = registry.open_key(Hive::LocalMachine, "SOFTWARE\\WOW6432Node\\Kesmark\\Probe", RegistryView::Bits32);
  ASSERT_TRUE(same.ok()) << same.error();
  EXPECT_EQ((*same)->read_text("Bits").value(), "32");

  // Keys outside SOFTWARE and all of HKCU are the same in both views.
  auto system32 = registry.open_key(Hive::LocalMachine, "SYSTEM\\Setup", RegistryView::Bits32);
  ASSERT_TRUE(system32.ok()) << system32.error();
  EXPECT_EQ((*system32)->read_u32("Shared").value(), 1u);
  auto user32 = registry.open_key(Hive::CurrentUser, "Software\\Kesmark", RegistryView::Bits32);
  ASSERT_TRUE(user32.ok()) << user32.error();
  EXPECT_EQ((*user32)->read_u32("Shared").value(), 2u);

  // Only the 64-bit view has this one.
  EXPECT_TRUE(registry.open_key(Hive::LocalMachine, "SOFTWARE\\Only64", RegistryView::Bits64).ok());
  // The 32-bit view must not fall back to the 64-bit key when it has none of its own.
  EXPECT_FALSE(registry.open_key(Hive::LocalMachine, "SOFTWARE\\Only64", RegistryView::Bits32).ok());
}

// Writes "Bits" twice under one path, once for each view; the second must not replace the first.
// The shared keys are written once and then read through the 32-bit view by expect_views().
void fill_views(testsupport::RegistryFixture& fixture) {
  fixture.set(Hive::LocalMachine, "SOFTWARE\\Kesmark\\Probe", "Bits", RegistryValue::text("64"), RegistryView::Bits64)
      .set(Hive::LocalMachine, "SOFTWARE\\Kesmark\\Probe", "Bits", RegistryValue::text("32"), RegistryView::Bits32)
      .set(Hive::LocalMachine, "SYSTEM\\Setup", "Shared", RegistryValue::dword(1), RegistryView::Bits64)
      .set(Hive::CurrentUser, "Software\\Kesmark", "Shared", RegistryValue::dword(2))
      .add_key(Hive::LocalMachine, "SOFTWARE\\Only64");
}

TEST(RegistryViews, FixtureKeepsThe32BitViewUnderWow6432Node) {
  testsupport::RegistryFixture fixture;
  fill_views(fixture);
  expect_views(fixture);
}

TEST(RegistryViews, SeededFileShowsTheSameViews) {
  TempFolder folder;
  testsupport::RegistryFixture fixture;
  fill_views(fixture);
  // The fixture can write HKLM, which the Registry interface used here offers no way to do, so it
  // makes the file that the store then opens.
  ASSERT_TRUE(fixture.save_file(folder.path() / "registry").ok());
  auto registry = open_file_registry(folder.path() / "registry");
  expect_views(*registry);

  // Writing HKCU keeps the seeded HKLM content.
  auto run = registry->create_user_key("Software\\Microsoft\\Windows\\CurrentVersion\\Run");
  ASSERT_TRUE(run.ok()) << run.error();
  ASSERT_TRUE((*run)->write("Tolvane", RegistryValue::text("x")).ok());
  // A new instance reads the file again, so this checks what is on disk after the write to HKCU
  // and not what the first store remembers.
  expect_views(*open_file_registry(folder.path() / "registry"));
}

TEST(RegistryViews, SystemRegistryOnWindowsKeepsTheViewsApart) {
  if (!test::kWindows) GTEST_SKIP() << "Windows only: the Linux stand-in's views are tested through a seeded file";
  const std::string path = "SOFTWARE\\" + test::unique_name("TolvaneTest");
  // The flag picks the view: false writes "64" to the 64-bit one, true writes "32" to the 32-bit
  // one. If the first write fails, the second is not tried.
  const bool written =
      test::write_machine_text(false, path, "Bits", "64") && test::write_machine_text(true, path, "Bits", "32");
  // Set up before the skip below, so that a key is removed even when the first write succeeded and
  // the second failed. A local struct cannot use the function's variables, hence its own copy of
  // the path.
  struct Cleanup {
    std::string path;
    ~Cleanup() {
      test::delete_machine_key_tree(false, path);
      test::delete_machine_key_tree(true, path);
    }
  } cleanup{path};
  if (!written) GTEST_SKIP() << "HKLM cannot be written here (no administrator rights)";

  auto registry = open_system_registry();
  auto in64 = registry->open_key(Hive::LocalMachine, path, RegistryView::Bits64);
  auto in32 = registry->open_key(Hive::LocalMachine, path, RegistryView::Bits32);
  auto by_default = registry->open_key(Hive::LocalMachine, path);
  ASSERT_TRUE(in64.ok()) << in64.error();
  ASSERT_TRUE(in32.ok()) << in32.error();
  ASSERT_TRUE(by_default.ok()) << by_default.error();
  EXPECT_EQ((*in64)->read_text("Bits").value(), "64");
  EXPECT_EQ((*in32)->read_text("Bits").value(), "32");
  EXPECT_EQ((*by_default)->read_text("Bits").value(), "64");
  // substr(9) drops "SOFTWARE\", eight letters and a backslash, leaving the unique name to be
  // looked up below WOW6432Node.
  auto node = registry->open_key(Hive::LocalMachine, "SOFTWARE\\WOW6432Node\\" + path.substr(9), RegistryView::Bits64);
  ASSERT_TRUE(node.ok()) << node.error();
  EXPECT_EQ((*node)->read_text("Bits").value(), "32");
}

TEST(RegistryViews, SystemRegistryOnWindowsHasTheProbeKeys) {
  if (!test::kWindows) GTEST_SKIP() << "Windows only: the Linux stand-in's HKLM is empty";
  auto registry = open_system_registry();
  auto version =
      registry->open_key(Hive::LocalMachine, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", RegistryView::Bits64);
  ASSERT_TRUE(version.ok()) << version.error();
  EXPECT_TRUE((*version)->read_text("CurrentBuildNumber").ok());
  auto cpu =
      registry->open_key(Hive::LocalMachine, "HARDWARE\\DESCRIPTION\\System\\CentralProcessor", RegistryView::Bits64);
  ASSERT_TRUE(cpu.ok()) << cpu.error();
  auto processors = (*cpu)->subkey_names();
  ASSERT_TRUE(processors.ok()) << processors.error();
  // Windows numbers the processor subkeys from 0, so "0" is there on any machine; the further ones
  // depend on the hardware.
  EXPECT_NE(std::find(processors->names.begin(), processors->names.end(), "0"), processors->names.end());
}

TEST(RegistryViews, SystemRegistryOnLinuxIsAFileInTheDataFolder) {
  if (test::kWindows) GTEST_SKIP() << "Linux only: Windows has the real registry";
  TempFolder folder;
  // Set before the registry is opened, since the location of the file follows from this variable.
  ScopedEnv data_home("XDG_DATA_HOME", folder.path().string());
  auto registry = open_system_registry();
  EXPECT_FALSE(registry->open_key(Hive::LocalMachine, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion").ok());
  auto key = registry->create_user_key("Software\\Kesmark\\Tolvane");
  ASSERT_TRUE(key.ok()) << key.error();
  ASSERT_TRUE((*key)->write("InstallDir", RegistryValue::text("/opt/tolvane")).ok());
  EXPECT_EQ(default_registry_file().value(), folder.path() / "Tolvane" / "registry");
  // The file is checked after the write, because opening a store whose file is missing does not
  // create one.
  EXPECT_TRUE(std::filesystem::is_regular_file(folder.path() / "Tolvane" / "registry"));
}

// --- The fixture -------------------------------------------------------------------------------

TEST(RegistryFixtureTest, ReportsUnreadableSubkeysBesideTheReadableOnes) {
  testsupport::RegistryFixture fixture;
  const char* adapters = "SYSTEM\\CurrentControlSet\\Control\\Class\\{4d36e968-e325-11ce-bfc1-08002be10318}";
  // Two readable subkeys and one that cannot be read stand below the same key.
  fixture.set(Hive::LocalMachine, std::string(adapters) + "\\0000", "DriverDesc", RegistryValue::text("GPU"))
      .add_key(Hive::LocalMachine, std::string(adapters) + "\\Properties")
      .add_unreadable_subkey(Hive::LocalMachine, adapters);
  auto key = fixture.open_key(Hive::LocalMachine, adapters, RegistryView::Bits64);
  ASSERT_TRUE(key.ok()) << key.error();
  const auto names = (*key)->subkey_names().value();
  // The unreadable subkey must not make the whole listing fail, nor appear in it by name; it is
  // only counted in `unreadable`.
  EXPECT_EQ(names.names, (std::vector<std::string>{"0000", "Properties"}));
  EXPECT_EQ(names.unreadable, 1u);
}

TEST(RegistryFixtureTest, RefusesMalformedPathsEverywhere) {
  testsupport::RegistryFixture fixture;
  // The calls that seed the fixture throw, so a mistyped path in a test shows at once. The
  // Registry calls below return an error for the same path instead.
  EXPECT_THROW(fixture.add_key(Hive::CurrentUser, "Software\\\\Twice"), std::invalid_argument);
  // A backslash at the start, at the end or doubled leaves an empty key name in the path, which is
  // refused and not skipped over.
  for (const char* bad : {"\\Leading", "Trailing\\", "Software\\\\Twice"}) {
    EXPECT_FALSE(fixture.open_key(Hive::CurrentUser, bad).ok()) << bad;
    EXPECT_FALSE(fixture.create_user_key(bad).ok()) << bad;
  }
  // The empty path is the hive itself.
  EXPECT_TRUE(fixture.open_key(Hive::CurrentUser, "").ok());
}

}  // namespace
}  // namespace tolvane::platform
