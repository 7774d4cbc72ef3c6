#include "platform/desktop_notification.h"

#include "session_bus_linux.h"

namespace tolvane::platform {

namespace {

// A notification server that has not answered by then is not going to show anything.
constexpr std::uint64_t kNotifyTimeoutMicroseconds = 10'000'000;

}  // namespace

Result<void> show_desktop_notification(const DesktopNotification& notification) {
  Result<SessionBus> bus = open_session_bus(kNotifyTimeoutMicroseconds);
  if (!bus) return make_error(bus.error());
  BusError error;
  sd_bus_message* raw = nullptr;
  // Notify(app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout): a new
  // notification, no icon or actions, the server's own time-out (-1).
  const int rc =
      sd_bus_call_method(bus->get(), "org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                         "org.freedesktop.Notifications", "Notify", &error.error, &raw, "susssasa{sv}i",
                         notification.app_name.c_str(), 0U, "", notification.summary.c_str(), notification.body.c_str(),
                         0, 1, "desktop-entry", "s", notification.app_id.c_str(), -1);
  const BusMessage reply(raw);
  if (rc < 0) return make_error(bus_error_text(error.error, rc));
  return {};
}

}  // namespace tolvane::platform
