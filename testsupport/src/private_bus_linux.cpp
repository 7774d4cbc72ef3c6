/*
 * Gives a test its own D-Bus session bus and helpers to talk on it. The bus object starts a
 * daemon, points the process's environment at it and undoes this when destroyed. Peers open their
 * own connections by address; objects and names are set up first, then serve() hands the
 * connection to a background thread until destruction.
 */
#include "testsupport/private_bus_linux.h"

#include <signal.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <system_error>

#include "platform/process.h"

namespace tolvane::testsupport {

namespace {

constexpr const char* kAddressVariable = "DBUS_SESSION_BUS_ADDRESS";
constexpr const char* kRuntimeVariable = "XDG_RUNTIME_DIR";

// An empty `old` means the variable was not set before, so it is removed instead of being set to
// an empty text.
void restore(const char* variable, const std::optional<std::string>& old) {
  if (old) {
    setenv(variable, old->c_str(), 1);
  } else {
    unsetenv(variable);
  }
}

}  // namespace

PrivateSessionBus::PrivateSessionBus() {
  using namespace std::chrono_literals;
  // The daemons the bus starts on demand (the accessibility bus among them) keep their sockets in
  // the runtime folder, by default one in the user's home that every test running at the same
  // time would share: this bus's daemons get a folder of their own.
  std::string folder = (std::filesystem::temp_directory_path() / "tolvane-bus-XXXXXX").string();
  // mkdtemp replaces the X's in place, so `folder` holds the real name afterwards.
  if (mkdtemp(folder.data()) == nullptr) return;
  runtime_dir_ = folder;
  if (const char* old = std::getenv(kRuntimeVariable)) old_runtime_dir_ = old;
  // Set before the daemon starts, because it inherits the environment and passes it to what it
  // launches.
  setenv(kRuntimeVariable, runtime_dir_.c_str(), 1);
  platform::Command daemon;
  daemon.program = "dbus-daemon";
  // With --fork the command returns once the daemon is in the background. Both values go to
  // standard output, the address on the first line and the process id on the second.
  daemon.args = {"--session", "--fork", "--print-address=1", "--print-pid=1"};
  Result<platform::ProcessOutcome> started = platform::run_process(daemon, 10000ms);
  if (!started || !started->status.success()) {
    forget_runtime_dir();
    return;
  }
  std::istringstream lines(started->output);
  std::getline(lines, address_);
  lines >> pid_;
  if (address_.empty() || pid_ <= 0) {
    // A zero pid marks the bus as not started, and the destructor then leaves the environment
    // alone.
    pid_ = 0;
    forget_runtime_dir();
    return;
  }
  if (const char* old = std::getenv(kAddressVariable)) old_address_ = old;
  setenv(kAddressVariable, address_.c_str(), 1);
}

PrivateSessionBus::~PrivateSessionBus() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  restore(kAddressVariable, old_address_);
  forget_runtime_dir();
}

// Clearing the path at the end makes a second call do nothing.
void PrivateSessionBus::forget_runtime_dir() {
  if (runtime_dir_.empty()) return;
  restore(kRuntimeVariable, old_runtime_dir_);
  std::error_code ignored;
  std::filesystem::remove_all(runtime_dir_, ignored);
  runtime_dir_.clear();
}

sd_bus* connect_to_bus(const std::string& address) {
  sd_bus* bus = nullptr;
  if (sd_bus_new(&bus) < 0) return nullptr;
  // Being a bus client makes the start send the Hello call that gets the connection its unique
  // name.
  if (sd_bus_set_address(bus, address.c_str()) < 0 || sd_bus_set_bus_client(bus, 1) < 0 || sd_bus_start(bus) < 0) {
    sd_bus_unref(bus);
    return nullptr;
  }
  return bus;
}

BusPeer::BusPeer(const std::string& address) : bus_(connect_to_bus(address)) {}

BusPeer::~BusPeer() {
  // The thread is joined before the connection closes, since it uses `bus_` until it sees the
  // flag.
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  if (bus_ != nullptr) sd_bus_flush_close_unref(bus_);
}

bool BusPeer::claim(const char* name) { return bus_ != nullptr && sd_bus_request_name(bus_, name, 0) >= 0; }

bool BusPeer::add_object(const char* path, const char* interface, const sd_bus_vtable* vtable, void* userdata) {
  return bus_ != nullptr && sd_bus_add_object_vtable(bus_, nullptr, path, interface, vtable, userdata) >= 0;
}

// Call it after add_object and claim: from here on the thread uses the connection, which sd-bus
// does not lock.
void BusPeer::serve() {
  if (bus_ == nullptr || thread_.joinable()) return;
  thread_ = std::thread([this] {
    while (!stop_) {
      // Handles all queued messages before waiting.
      while (sd_bus_process(bus_, nullptr) > 0) {
      }
      // The wait is in microseconds, so a stop request is noticed within about 20 ms on an idle
      // bus.
      sd_bus_wait(bus_, 20'000);
    }
  });
}

}  // namespace tolvane::testsupport
