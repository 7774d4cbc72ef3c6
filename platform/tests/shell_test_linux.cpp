/*
 * Tests opening a target and revealing a file without the real desktop. StandInOpener puts a
 * script named xdg-open first on PATH and reads back the arguments it logged, and FakeFileManager
 * answers ShowItems on a private session bus. The reveal tests cover both routes: the file manager
 * over D-Bus, and the folder handed to xdg-open when the bus can't be reached.
 */
#include "platform/shell.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include "test_helpers.h"
#include "testsupport/private_bus_linux.h"

namespace tolvane::platform {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A stand-in xdg-open first on PATH that appends each call's arguments to a file.
class StandInOpener {
 public:
  StandInOpener() : path_("PATH", folder_.path().string() + ":/usr/bin:/bin") {
    const fs::path script = folder_.path() / "xdg-open";
    // printf repeats its format for each argument, so a target wrongly split at a space would show
    // up as two lines; the quoted "$@" keeps the script itself from splitting it.
    std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" << log().string() << "'\n";
    fs::permissions(script, fs::perms::owner_all);
  }
  fs::path log() const { return folder_.path() / "opened.log"; }
  // The lines logged once the detached stand-in has written them (empty after 10 s).
  std::string wait_for_lines() const {
    for (int i = 0; i < 1000; ++i) {
      std::ifstream in(log());
      std::stringstream text;
      text << in.rdbuf();
      // Text without a closing newline counts as unfinished and is read again after the pause.
      if (!text.str().empty() && text.str().back() == '\n') return text.str();
      std::this_thread::sleep_for(10ms);
    }
    return {};
  }
  const fs::path& folder() const { return folder_.path(); }

 private:
  // Declared before path_, whose initialiser uses the folder; in the reverse order of destruction,
  // PATH is restored before the folder goes.
  test::TempFolder folder_;
  test::ScopedEnv path_;
};

TEST(Shell, OpensTheTargetWithTheUsersProgram) {
  StandInOpener opener;
  ASSERT_TRUE(open_for_user("https://example.test/a b?c=1&d=\"2\""));
  EXPECT_EQ(opener.wait_for_lines(), "https://example.test/a b?c=1&d=\"2\"\n");
}

TEST(Shell, RevealOpensTheFolderWhenNoFileManagerAnswers) {
  StandInOpener opener;
  // No socket exists at this path, so connecting to the session bus fails and the fallback has to
  // run.
  test::ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (opener.folder() / "no-bus").string());
  const fs::path file = opener.folder() / "sub dir" / "setup.msi";
  fs::create_directories(file.parent_path());
  std::ofstream(file) << "x";
  ASSERT_TRUE(reveal_in_file_manager(file));
  EXPECT_EQ(opener.wait_for_lines(), file.parent_path().string() + "\n");
}

// A file manager on a private session bus that records the items it was asked to show.
class FakeFileManager {
 public:
  FakeFileManager() : peer_(bus_.address()) {
    // Static because sd-bus keeps using the table while the object is registered. The signature
    // "ass" is a string array and one more string, of which show_items reads the array.
    static const sd_bus_vtable vtable[] = {
        SD_BUS_VTABLE_START(0),
        SD_BUS_METHOD("ShowItems", "ass", "", &FakeFileManager::show_items, SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_VTABLE_END,
    };
    // The object is added before the name is claimed, so whoever finds the name on the bus finds
    // the object too.
    ready_ = bus_.ready() &&
             peer_.add_object("/org/freedesktop/FileManager1", "org.freedesktop.FileManager1", vtable, this) &&
             peer_.claim("org.freedesktop.FileManager1");
    peer_.serve();
  }
  bool ready() const { return ready_; }
  std::vector<std::string> shown() {
    std::lock_guard lock(mutex_);
    return shown_;
  }

 private:
  static int show_items(sd_bus_message* message, void* self_pointer, sd_bus_error*) {
    auto* self = static_cast<FakeFileManager*>(self_pointer);
    char** items = nullptr;
    if (sd_bus_message_read_strv(message, &items) < 0) return -EINVAL;
    {
      std::lock_guard lock(self->mutex_);
      // sd_bus_message_read_strv gives the caller both the strings and the array, so each string
      // is freed once copied and the array after the loop.
      for (char** item = items; item != nullptr && *item != nullptr; ++item) {
        self->shown_.emplace_back(*item);
        free(*item);
      }
    }
    free(items);
    return sd_bus_reply_method_return(message, "");
  }

  testsupport::PrivateSessionBus bus_;  // points DBUS_SESSION_BUS_ADDRESS at itself
  bool ready_ = false;
  std::mutex mutex_;
  std::vector<std::string> shown_;
  testsupport::BusPeer peer_;  // last: it stops serving before the members above go
};

TEST(Shell, RevealAsksTheFileManagerToShowTheFile) {
  FakeFileManager manager;
  if (!manager.ready()) GTEST_SKIP() << "no private session bus could be started";
  StandInOpener opener;
  const fs::path file = opener.folder() / "a b%c\xC3\xA9.msi";
  std::ofstream(file) << "x";
  ASSERT_TRUE(reveal_in_file_manager(file));
  // The path must arrive as a file URI: the space as %20, the percent sign as %25 and the UTF-8
  // bytes C3 A9 as %C3%A9, while slashes stay.
  EXPECT_EQ(manager.shown(), std::vector<std::string>{"file://" + opener.folder().string() + "/a%20b%25c%C3%A9.msi"});
  EXPECT_FALSE(fs::exists(opener.log()));
}

}  // namespace
}  // namespace tolvane::platform
