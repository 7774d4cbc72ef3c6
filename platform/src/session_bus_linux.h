#pragma once
// The user's session bus through sd-bus, for the Linux files that talk to the desktop.

#include <systemd/sd-bus.h>

#include <cstdint>
#include <memory>
#include <string>

#include "base/result.h"

namespace tolvane::platform {

struct BusRelease {
  void operator()(sd_bus* bus) const { sd_bus_flush_close_unref(bus); }
  void operator()(sd_bus_message* message) const { sd_bus_message_unref(message); }
  void operator()(sd_bus_slot* slot) const { sd_bus_slot_unref(slot); }
};
using SessionBus = std::unique_ptr<sd_bus, BusRelease>;
using BusMessage = std::unique_ptr<sd_bus_message, BusRelease>;
using BusSlot = std::unique_ptr<sd_bus_slot, BusRelease>;

// An sd_bus_error that frees itself.
struct BusError {
  BusError() = default;
  ~BusError() { sd_bus_error_free(&error); }
  BusError(const BusError&) = delete;
  BusError& operator=(const BusError&) = delete;
  sd_bus_error error = SD_BUS_ERROR_NULL;
};

// A new connection of this process to the session bus ($DBUS_SESSION_BUS_ADDRESS), whose method
// calls give up after `call_timeout_us`. The error is sd-bus's text.
Result<SessionBus> open_session_bus(std::uint64_t call_timeout_us);

// The text of a failed call: the D-Bus error's message (or its name), else the errno text of `rc`.
std::string bus_error_text(const sd_bus_error& error, int rc);

// poll()'s timeout for sd-bus's deadline `due_us` (CLOCK_MONOTONIC microseconds, UINT64_MAX for
// none): -1 without one, else the milliseconds left, rounded up, at most a minute.
int poll_timeout_ms(std::uint64_t due_us);

}  // namespace tolvane::platform
