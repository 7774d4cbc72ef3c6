// The stand-in registry kept in one file: what it writes, and how strictly it reads.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/registry.h"
#include "test_helpers.h"

namespace tolvane::platform {
namespace {

using test::TempFolder;

// Binary mode keeps line breaks as they are on disk, so the tests can compare exact bytes on
// Windows too.
std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void write_file(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

TEST(RegistryFile, KeepsValuesAcrossInstancesInTheDocumentedFormat) {
  TempFolder folder;
  // The folders "nested" and "Tolvane" do not exist yet; the store has to make them when it first
  // writes.
  const auto file = folder.path() / "nested" / "Tolvane" / "registry";
  {
    auto registry = open_file_registry(file);
    auto run = registry->create_user_key("Software\\Microsoft\\Windows\\CurrentVersion\\Run");
    ASSERT_TRUE(run.ok()) << run.error();
    // Stored as UTF-16LE with a closing null: 'a' 6100, space 2000, 'b' 6200, end 0000, after type
    // number 1.
    ASSERT_TRUE((*run)->write("Tolvane", RegistryValue::text("a b")).ok());
    // The empty name is the key's default value. The file writes it as "@", and the dword 1 as its
    // little-endian bytes 01000000.
    ASSERT_TRUE((*run)->write("", RegistryValue::dword(1)).ok());
  }
  // Each parent key gets its own record, and both hives are listed although nothing was put in
  // HKLM. A change to this text changes the format that existing files are read by.
  EXPECT_EQ(read_file(file),
            "tolvane-registry 1\n"
            "key HKCU\n"
            "key HKCU Software\n"
            "key HKCU Software Microsoft\n"
            "key HKCU Software Microsoft Windows\n"
            "key HKCU Software Microsoft Windows CurrentVersion\n"
            "key HKCU Software Microsoft Windows CurrentVersion Run\n"
            "value Tolvane 1 6100200062000000\n"
            "value @ 4 01000000\n"
            "key HKLM\n");
  // The temporary sibling was moved over the file.
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "nested" / "Tolvane" / "registry.tmp"));

  auto reopened = open_file_registry(file);
  // The path is in lower case here, so the names kept in the file must also match without regard
  // to case after a reload.
  auto run = reopened->open_key(Hive::CurrentUser, "software\\microsoft\\windows\\currentversion\\run");
  ASSERT_TRUE(run.ok()) << run.error();
  EXPECT_EQ((*run)->read_text("Tolvane").value(), "a b");
  EXPECT_EQ((*run)->read_u32("").value(), 1u);
}

// Without a file, the hive root still opens and is empty, while a key below it is an error. The
// last check shows that reading leaves the disk alone: not even the folder is created.
TEST(RegistryFile, AMissingFileIsAnEmptyStore) {
  TempFolder folder;
  auto registry = open_file_registry(folder.path() / "absent" / "registry");
  EXPECT_FALSE(registry->open_key(Hive::CurrentUser, "Software").ok());
  auto root = registry->open_key(Hive::CurrentUser, "");
  ASSERT_TRUE(root.ok()) << root.error();
  EXPECT_TRUE((*root)->subkey_names().value().names.empty());
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "absent"));
}

// For each damaged text the root must open and list nothing, creating a key must fail, and the
// file must keep its bytes. Overwriting would destroy content that might still be recovered by
// hand.
TEST(RegistryFile, ADamagedFileReadsAsEmptyAndIsNeverOverwritten) {
  const std::string good = "tolvane-registry 1\nkey HKCU Software\nvalue x 4 01000000\n";
  // The reader accepts one spelling for each content. 4294967296 is 2^32, one more than a 32-bit
  // type number can hold; %41 is a plain "A", which needs no escape; "Software" and "SOFTWARE" are
  // the same key, as are the values "x" and "X".
  const std::pair<const char*, std::string> damaged[] = {
      {"empty file", ""},
      {"other header", "tolvane-registry 2\nkey HKCU Software\n"},
      {"no final line break", "tolvane-registry 1\nkey HKCU Software"},
      {"carriage returns", "tolvane-registry 1\r\nkey HKCU Software\r\n"},
      {"blank line", "tolvane-registry 1\n\nkey HKCU Software\n"},
      {"unknown hive", "tolvane-registry 1\nkey HKCR Software\n"},
      {"key given twice", "tolvane-registry 1\nkey HKCU Software\nkey HKCU SOFTWARE\n"},
      {"value outside a key", "tolvane-registry 1\nvalue x 4 01000000\n"},
      {"value given twice", "tolvane-registry 1\nkey HKCU A\nvalue x 4 01000000\nvalue X 4 02000000\n"},
      {"odd hex", "tolvane-registry 1\nkey HKCU A\nvalue x 3 010\n"},
      {"upper-case hex", "tolvane-registry 1\nkey HKCU A\nvalue x 3 0A\n"},
      {"type too large", "tolvane-registry 1\nkey HKCU A\nvalue x 4294967296 -\n"},
      {"type with a leading zero", "tolvane-registry 1\nkey HKCU A\nvalue x 04 01000000\n"},
      {"missing data", "tolvane-registry 1\nkey HKCU A\nvalue x 4\n"},
      {"escaped printable byte", "tolvane-registry 1\nkey HKCU %41\n"},
      {"bad escape", "tolvane-registry 1\nkey HKCU %4\n"},
      {"not UTF-8", "tolvane-registry 1\nkey HKCU %FF\n"},
      {"two spaces", "tolvane-registry 1\nkey HKCU  A\n"},
      {"unknown record", "tolvane-registry 1\nkeys HKCU A\n"},
  };
  {
    TempFolder folder;
    write_file(folder.path() / "registry", good);
    ASSERT_TRUE(open_file_registry(folder.path() / "registry")->open_key(Hive::CurrentUser, "Software").ok())
        << "the good file must read, or the cases below prove nothing";
  }
  for (const auto& [what, text] : damaged) {
    TempFolder folder;
    const auto file = folder.path() / "registry";
    write_file(file, text);
    auto registry = open_file_registry(file);
    auto root = registry->open_key(Hive::CurrentUser, "");
    ASSERT_TRUE(root.ok()) << what;
    EXPECT_TRUE((*root)->subkey_names().value().names.empty()) << what;
    auto write = registry->create_user_key("Software\\Microsoft\\Windows\\CurrentVersion\\Run");
    ASSERT_FALSE(write.ok()) << what;
    // The message has to say that the file is unreadable, so that this refusal is not taken for
    // some other write error.
    EXPECT_NE(write.error().find("unreadable"), std::string::npos) << write.error();
    EXPECT_EQ(read_file(file), text) << what;
  }
}

// Two stores share one file. The second must see the value that the first wrote, and its deletion
// must reach a key handle that the first opened earlier.
TEST(RegistryFile, SeesChangesMadeThroughAnotherInstance) {
  TempFolder folder;
  const auto file = folder.path() / "registry";
  auto first = open_file_registry(file);
  auto second = open_file_registry(file);
  auto key = first->create_user_key("Control Panel\\Desktop");
  ASSERT_TRUE(key.ok()) << key.error();
  ASSERT_TRUE((*key)->write("UserPreferencesMask", RegistryValue::binary({0x9E, 0x1E, 0x07, 0x80, 0x12})).ok());
  auto other = second->create_user_key("Control Panel\\Desktop");
  ASSERT_TRUE(other.ok()) << other.error();
  ASSERT_TRUE((*other)->delete_value("UserPreferencesMask").ok());
  // A handle that kept the data from its own write would still find the value here.
  EXPECT_FALSE((*key)->read("UserPreferencesMask").ok());
}

}  // namespace
}  // namespace tolvane::platform
