/*
 * Stands in for the desktop's notification service on a given bus and records what clients send.
 * The constructor exports the object, claims the service name and starts the peer's thread, which
 * then runs the Notify handler. The handler unpacks a message in signature order and stores a copy
 * under the mutex, from which tests take snapshots.
 */
#include "testsupport/fake_notification_server_linux.h"

namespace tolvane::testsupport {

namespace {

// Flattens the a{sv} hints into strings: a string value is kept as it is, any other becomes its
// type signature in angle brackets, so a byte is stored as "<y>".
int read_hints(sd_bus_message* message, std::map<std::string, std::string>& hints) {
  int rc = sd_bus_message_enter_container(message, 'a', "{sv}");
  while (rc >= 0) {
    rc = sd_bus_message_enter_container(message, 'e', "sv");
    // Zero means the array has no more entries; it leaves the loop as success, and the array
    // itself is still to be exited.
    if (rc <= 0) break;
    const char* key = nullptr;
    char type = 0;
    const char* contents = nullptr;
    rc = sd_bus_message_read(message, "s", &key);
    if (rc >= 0) rc = sd_bus_message_peek_type(message, &type, &contents);
    if (rc < 0) return rc;
    if (std::string_view(contents) == "s") {
      const char* text = nullptr;
      rc = sd_bus_message_read(message, "v", "s", &text);
      hints[key] = text != nullptr ? text : "";
    } else {
      hints[key] = std::string("<").append(contents).append(">");
      rc = sd_bus_message_skip(message, "v");
    }
    if (rc >= 0) rc = sd_bus_message_exit_container(message);
  }
  if (rc < 0) return rc;
  return sd_bus_message_exit_container(message);
}

}  // namespace

FakeNotificationServer::FakeNotificationServer(const std::string& address) : peer_(address) {
  static const sd_bus_vtable kTable[] = {
      SD_BUS_VTABLE_START(0),
      SD_BUS_METHOD("Notify", "susssasa{sv}i", "u", &FakeNotificationServer::notify, SD_BUS_VTABLE_UNPRIVILEGED),
      SD_BUS_VTABLE_END,
  };
  // The object goes up before the name is claimed, so a client that sees the name also finds the
  // object.
  ready_ = peer_.add_object("/org/freedesktop/Notifications", "org.freedesktop.Notifications", kTable, this) &&
           peer_.claim("org.freedesktop.Notifications");
  peer_.serve();
}

std::vector<ReceivedNotification> FakeNotificationServer::received() const {
  std::lock_guard lock(mutex_);
  return received_;
}

// A negative return makes sd-bus answer the caller with an error, and nothing is recorded.
int FakeNotificationServer::notify(sd_bus_message* message, void* self_pointer, sd_bus_error*) {
  auto* self = static_cast<FakeNotificationServer*>(self_pointer);
  const char* app_name = nullptr;
  std::uint32_t replaces_id = 0;
  const char* app_icon = nullptr;
  const char* summary = nullptr;
  const char* body = nullptr;
  char** actions = nullptr;
  std::map<std::string, std::string> hints;
  std::int32_t expire_timeout = 0;
  int rc = sd_bus_message_read(message, "susss", &app_name, &replaces_id, &app_icon, &summary, &body);
  if (rc >= 0) rc = sd_bus_message_read_strv(message, &actions);
  if (rc >= 0) rc = read_hints(message, hints);
  if (rc >= 0) rc = sd_bus_message_read(message, "i", &expire_timeout);
  std::vector<std::string> action_list;
  // The read allocates the array and each string in it, so both are freed here, before the error
  // check, and a failed read of a later argument leaks nothing.
  for (char** action = actions; action != nullptr && *action != nullptr; ++action) {
    action_list.emplace_back(*action);
    free(*action);
  }
  free(actions);
  if (rc < 0) return rc;
  ReceivedNotification received{std::string(app_name), replaces_id,       std::string(app_icon),
                                std::string(summary),  std::string(body), std::move(action_list),
                                std::move(hints),      expire_timeout};
  std::uint32_t id = 0;
  {
    std::lock_guard lock(self->mutex_);
    self->received_.push_back(std::move(received));
    // Taken under the same lock as the push, so ids rise in the order of the recorded
    // notifications.
    id = self->next_id_++;
  }
  return sd_bus_reply_method_return(message, "u", id);
}

}  // namespace tolvane::testsupport
