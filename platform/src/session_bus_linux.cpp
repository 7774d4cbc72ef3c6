/*
 * Connects to the user's session bus and turns sd-bus's error codes and deadlines into text and
 * poll() timeouts.
 */
#include "session_bus_linux.h"

#include <algorithm>
#include <cstring>
#include <ctime>

namespace tolvane::platform {

Result<SessionBus> open_session_bus(std::uint64_t call_timeout_us) {
  sd_bus* bus = nullptr;
  const int rc = sd_bus_open_user(&bus);
  if (rc < 0) return make_error("no session bus (" + std::string(std::strerror(-rc)) + ")");
  SessionBus owned(bus);
  sd_bus_set_method_call_timeout(bus, call_timeout_us);
  return owned;
}

std::string bus_error_text(const sd_bus_error& error, int rc) {
  if (error.message != nullptr && *error.message != '\0') return error.message;
  if (error.name != nullptr && *error.name != '\0') return error.name;
  // `rc` may be a negated errno, as sd-bus returns it, or a plain one.
  return std::strerror(rc < 0 ? -rc : rc);
}

int poll_timeout_ms(std::uint64_t due_us) {
  if (due_us == UINT64_MAX) return -1;
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  const std::uint64_t now_us =
      static_cast<std::uint64_t>(now.tv_sec) * 1'000'000 + static_cast<std::uint64_t>(now.tv_nsec) / 1000;
  if (due_us <= now_us) return 0;
  // Rounding up keeps poll() from waking just before the deadline: 1 microsecond left gives 1 ms,
  // not 0.
  return static_cast<int>(std::min<std::uint64_t>((due_us - now_us + 999) / 1000, 60'000));
}

}  // namespace tolvane::platform
