#pragma once
// A private D-Bus session bus for tests (Linux only): a dbus-daemon of the test's own, and small
// services written in the test that serve objects on it from a thread of their own.

#include <systemd/sd-bus.h>

#include <sys/types.h>
#include <atomic>
#include <optional>
#include <string>
#include <thread>

namespace tolvane::testsupport {

// Starts a dbus-daemon and points DBUS_SESSION_BUS_ADDRESS at it until destroyed, when the daemon
// is stopped and the variable restored. XDG_RUNTIME_DIR names a folder of the bus's own meanwhile,
// so that the daemons it starts keep their sockets apart from those of other tests.
class PrivateSessionBus {
 public:
  PrivateSessionBus();
  ~PrivateSessionBus();
  PrivateSessionBus(const PrivateSessionBus&) = delete;
  PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

  // False when no daemon could be started; the environment is then unchanged.
  bool ready() const { return pid_ > 0; }
  const std::string& address() const { return address_; }

 private:
  // Puts XDG_RUNTIME_DIR back and removes the bus's folder.
  void forget_runtime_dir();

  std::string address_;
  pid_t pid_ = 0;
  std::optional<std::string> old_address_;
  std::string runtime_dir_;
  std::optional<std::string> old_runtime_dir_;
};

// A new client connection to the bus at `address`, or null; the caller closes it
// (sd_bus_flush_close_unref).
sd_bus* connect_to_bus(const std::string& address);

// One connection to the bus at `address`. Set it up (claim names, add objects) before serve();
// from then on its own thread processes the messages until it is destroyed.
class BusPeer {
 public:
  explicit BusPeer(const std::string& address);
  ~BusPeer();
  BusPeer(const BusPeer&) = delete;
  BusPeer& operator=(const BusPeer&) = delete;

  bool ready() const { return bus_ != nullptr; }
  sd_bus* bus() const { return bus_; }
  // Owns the well-known name; false when the bus refuses.
  bool claim(const char* name);
  // Serves `vtable` at `path`, with `userdata` handed to its callbacks.
  bool add_object(const char* path, const char* interface, const sd_bus_vtable* vtable, void* userdata);
  void serve();

 private:
  sd_bus* bus_ = nullptr;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace tolvane::testsupport
