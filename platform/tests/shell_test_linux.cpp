#include "platform/shell.h"

#include <gtest/gtest.h>
#include <systemd/sd-bus.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/process.h"
#include "test_helpers.h"

namespace tolvane::platform {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A stand-in xdg-open first on PATH that appends each call's arguments to a file.
class StandInOpener {
 public:
  StandInOpener() : path_("PATH", folder_.path().string() + ":/usr/bin:/bin") {
    const fs::path script = folder_.path() / "xdg-open";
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
      if (!text.str().empty() && text.str().back() == '\n') return text.str();
      std::this_thread::sleep_for(10ms);
    }
    return {};
  }
  const fs::path& folder() const { return folder_.path(); }

 private:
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
  test::ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (opener.folder() / "no-bus").string());
  const fs::path file = opener.folder() / "sub dir" / "setup.msi";
  fs::create_directories(file.parent_path());
  std::ofstream(file) << "x";
  ASSERT_TRUE(reveal_in_file_manager(file));
  EXPECT_EQ(opener.wait_for_lines(), file.parent_path().string() + "\n");
}

// A private session bus with a file manager that records the items it was asked to show.
class FakeFileManager {
 public:
  FakeFileManager() {
    Command daemon;
    daemon.program = "dbus-daemon";
    daemon.args = {"--session", "--fork", "--print-address=1", "--print-pid=1"};
    Result<ProcessOutcome> started = run_process(daemon, 10000ms);
    if (!started || !started->status.success()) return;
    std::istringstream lines(started->output);
    std::getline(lines, address_);
    lines >> pid_;
    if (sd_bus_new(&bus_) < 0) return;
    sd_bus_set_address(bus_, address_.c_str());
    sd_bus_set_bus_client(bus_, 1);
    if (sd_bus_start(bus_) < 0) return;
    static const sd_bus_vtable vtable[] = {
        SD_BUS_VTABLE_START(0),
        SD_BUS_METHOD("ShowItems", "ass", "", &FakeFileManager::show_items, SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_VTABLE_END,
    };
    sd_bus_add_object_vtable(bus_, nullptr, "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1", vtable,
                             this);
    if (sd_bus_request_name(bus_, "org.freedesktop.FileManager1", 0) < 0) return;
    ready_ = true;
    loop_ = std::thread([this] {
      while (!stop_) {
        while (sd_bus_process(bus_, nullptr) > 0) {
        }
        sd_bus_wait(bus_, 20'000);
      }
    });
  }
  ~FakeFileManager() {
    stop_ = true;
    if (loop_.joinable()) loop_.join();
    if (bus_ != nullptr) sd_bus_flush_close_unref(bus_);
    if (pid_ > 0) kill(pid_, SIGTERM);
  }
  bool ready() const { return ready_; }
  const std::string& address() const { return address_; }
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
      for (char** item = items; item != nullptr && *item != nullptr; ++item) {
        self->shown_.emplace_back(*item);
        free(*item);
      }
    }
    free(items);
    return sd_bus_reply_method_return(message, "");
  }

  std::string address_;
  pid_t pid_ = 0;
  sd_bus* bus_ = nullptr;
  bool ready_ = false;
  std::atomic<bool> stop_{false};
  std::thread loop_;
  std::mutex mutex_;
  std::vector<std::string> shown_;
};

TEST(Shell, RevealAsksTheFileManagerToShowTheFile) {
  FakeFileManager manager;
  if (!manager.ready()) GTEST_SKIP() << "no private session bus could be started";
  StandInOpener opener;
  test::ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", manager.address());
  const fs::path file = opener.folder() / "a b%c\xC3\xA9.msi";
  std::ofstream(file) << "x";
  ASSERT_TRUE(reveal_in_file_manager(file));
  EXPECT_EQ(manager.shown(), std::vector<std::string>{"file://" + opener.folder().string() + "/a%20b%25c%C3%A9.msi"});
  EXPECT_FALSE(fs::exists(opener.log()));
}

}  // namespace
}  // namespace tolvane::platform
