/*
 * Checks how a program is found to be running and which addresses and paths may be handed to the
 * system. The running check builds a tasklist query from a location, passes it to a replaceable
 * runner and parses the CSV that comes back, treating doubt as "not running". The opening
 * functions are tested only with input they must refuse, so no window opens during a run.
 */
#include "native/install/install_process.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "native/app_helpers/shell.h"
#include "testsupport/temp_dir.h"

namespace tolvane::native {
namespace {

using namespace std::chrono_literals;

TEST(TasklistLists, ComparesTheImageNameOfTheFirstField) {
  struct Case {
    const char* output;
    const char* name;
    bool listed;
  };
  // The whole first field has to match, ignoring ASCII case, so "photo" doesn't match "photo.exe".
  // A doubled quote stands for one quote. A field that is unquoted or never closed doesn't count,
  // which keeps the INFO line out even when the name equals it word for word.
  const Case cases[] = {
      {"\"photo.exe\",\"1234\",\"Console\",\"1\",\"10,000 K\"\r\n", "photo.exe", true},
      {"\"PHOTO.EXE\",\"1234\",\"Console\",\"1\",\"10,000 K\"\r\n", "Photo.exe", true},
      {"\"other.exe\",\"1\",\"Console\",\"1\",\"1 K\"\r\n\"photo.exe\",\"2\",\"Console\",\"1\",\"1 K\"", "photo.exe",
       true},
      {"\"photo.exe.bak\",\"1\",\"Console\",\"1\",\"1 K\"\r\n", "photo.exe", false},
      {"\"photo.exe\",\"1\"\r\n", "photo", false},
      {"INFO: No tasks are running which match the specified criteria.\r\n", "tasks", false},
      {"INFO: No tasks are running which match the specified criteria.\r\n",
       "INFO: No tasks are running which match the specified criteria.", false},
      {"\"a\"\"b.exe\",\"1\"\n", "a\"b.exe", true},
      {"\"photo.exe", "photo.exe", false},
      {"", "photo.exe", false},
      {"\"\",\"1\"\n", "", false},
      {"\"ph\xC3\xB6to.exe\",\"1\"\n", "PH\xC3\xB6TO.exe", true},
  };
  for (const Case& c : cases) EXPECT_EQ(tasklist_lists(c.output, c.name), c.listed) << c.output << " / " << c.name;
}

TEST(IsRunning, AsksTasklistForTheFileNameAndCountsFailuresAsNotRunning) {
  std::vector<std::vector<std::string>> asked;
  Result<std::string> answer = std::string("\"photo.exe\",\"1234\",\"Console\",\"1\",\"10,000 K\"\r\n");
  std::chrono::nanoseconds limit{0};
  // Captures answer by reference, so assigning it later changes what the next query gets.
  const WaitingRunner run = [&](std::string_view program, const std::vector<std::string>& args,
                                std::chrono::nanoseconds given) -> Result<std::string> {
    EXPECT_EQ(program, "tasklist");
    asked.push_back(args);
    limit = given;
    return answer;
  };
  const std::string location = (std::filesystem::path("Programs") / "Photo" / "photo.exe").string();
  EXPECT_TRUE(is_running(location, run));
  // Only the file name goes into the filter, not the folders before it.
  EXPECT_EQ(asked.back(), (std::vector<std::string>{"/FI", "IMAGENAME eq photo.exe", "/NH", "/FO", "CSV"}));
  EXPECT_EQ(limit, 5s);

  EXPECT_FALSE(is_running("Photo", run));  // only the app's name: asked for as it is
  EXPECT_EQ(asked.back().at(1), "IMAGENAME eq Photo");

  answer = make_error("tasklist didn't finish within 5 seconds");
  EXPECT_FALSE(is_running(location, run));

  // None of the following locations gives a usable file name, so the runner must not be called at
  // all.
  const std::size_t calls = asked.size();
  EXPECT_FALSE(is_running("", run));
  EXPECT_FALSE(is_running("Programs/", run));
  EXPECT_FALSE(is_running("\xFF.exe", run));
  EXPECT_EQ(asked.size(), calls);
}

// Passes no runner, so the real one is used. The test also holds where tasklist doesn't exist,
// since a failed query counts as not running.
TEST(IsRunning, AProgramThatSurelyIsNotRunning) { EXPECT_FALSE(is_running("tolvane-surely-not-running-7341.exe")); }

TEST(OpenWebAddress, RefusesAnythingButAbsoluteWebAddresses) {
  // Add only addresses that must be refused: this is the real function, and an accepted one would
  // be opened.
  for (const char* address :
       {"", "file:///etc/passwd", "javascript:alert(1)", "C:\\Windows", "/tmp", "ftp://example.test/", "http://",
        "https:///path", "http://exa mple.test/", "https://example.test/\n", "//example.test/",
        "mailto:someone@example.test", "https:example.test"}) {
    const Result<void> opened = open_web_address(address);
    ASSERT_FALSE(opened) << address;
    EXPECT_EQ(opened.error(), std::string(address) + " isn't a web address");
  }
}

TEST(OpenPath, RefusesPathsThatAreNotUsable) {
  testsupport::TempDir dir;
  const std::u8string folder = dir.path().u8string();
  // Copies the UTF-8 bytes unchanged, so the path doesn't depend on the system's code page.
  const std::string base(folder.begin(), folder.end());
  for (const std::string& path :
       {base + "/missing.msi", std::string("relative.msi"), base + "/a\"b", std::string(), base + "/\xFF"}) {
    const Result<void> shown = open_path(path);
    ASSERT_FALSE(shown) << path;
    EXPECT_TRUE(shown.error().ends_with(" isn't a usable path")) << shown.error();
  }
}

TEST(InsideFlatpak, TheVariableCountsEvenWhenEmpty) {
  EXPECT_TRUE(inside_flatpak([](std::string_view name) {
    return std::string(name) == "FLATPAK_ID" ? std::optional<std::string>("") : std::nullopt;
  }));
  // Without the variable the marker file decides, so the expected value is read from the machine
  // and the test holds inside and outside a sandbox.
  const bool marker = std::filesystem::exists("/.flatpak-info");
  EXPECT_EQ(inside_flatpak([](std::string_view) { return std::optional<std::string>(); }), marker);
}

}  // namespace
}  // namespace tolvane::native
