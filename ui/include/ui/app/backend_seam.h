#pragma once
// The window's way to the backend engine: the operations the application state calls, as an
// interface, so that the program hands in the engine and tests a recording stand-in.

#include <cstdint>
#include <utility>
#include <vector>

#include "native/backend/backend.h"
#include "native/backend/backend_request.h"
#include "native/runtime/backend_events.h"

namespace tolvane::ui {

class Backend {
 public:
  virtual ~Backend() = default;

  // Hands one request over; never blocks. Its results come back only as events.
  virtual void submit(native::BackendRequest request) = 0;
  // Every event queued since the last call, in the order they were pushed.
  virtual std::vector<native::BackendEvent> take_events() = 0;
  // The reveal action's label and what this copy can do.
  virtual native::HostFacts reveal_label() const = 0;
  // This computer's HostPlatform bytes: operating system, then architecture.
  virtual std::pair<std::uint8_t, std::uint8_t> target_platform() const = 0;
  // Whole Unix seconds of the system clock; 0 before 1970.
  virtual std::int64_t unix_now() const = 0;
};

}  // namespace tolvane::ui
