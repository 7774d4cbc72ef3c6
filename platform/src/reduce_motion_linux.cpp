#include "platform/reduce_motion.h"

#include "session_bus_linux.h"

namespace tolvane::platform {

namespace {

// The drawing step asks about once a second: a portal that hangs must not hold a frame for long.
constexpr std::uint64_t kPortalTimeoutMicroseconds = 250'000;
// Read answers a variant; the portal's first versions put the value in a second one inside it.
constexpr int kMostVariantLevels = 3;

}  // namespace

bool system_reduce_motion() {
  Result<SessionBus> bus = open_session_bus(kPortalTimeoutMicroseconds);
  if (!bus) return false;
  BusError error;
  sd_bus_message* raw = nullptr;
  const int rc = sd_bus_call_method(bus->get(), "org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop",
                                    "org.freedesktop.portal.Settings", "Read", &error.error, &raw, "ss",
                                    "org.gnome.desktop.interface", "enable-animations");
  const BusMessage reply(raw);
  if (rc < 0) return false;  // no portal, or the desktop does not keep the setting
  for (int level = 0; level <= kMostVariantLevels; ++level) {
    char type = 0;
    const char* contents = nullptr;
    if (sd_bus_message_peek_type(raw, &type, &contents) <= 0) return false;
    if (type == SD_BUS_TYPE_VARIANT) {
      if (sd_bus_message_enter_container(raw, SD_BUS_TYPE_VARIANT, contents) < 0) return false;
      continue;
    }
    if (type != SD_BUS_TYPE_BOOLEAN) return false;
    int enabled = 1;
    if (sd_bus_message_read_basic(raw, SD_BUS_TYPE_BOOLEAN, &enabled) < 0) return false;
    return enabled == 0;
  }
  return false;
}

}  // namespace tolvane::platform
