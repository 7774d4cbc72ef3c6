// The Action interface of a control: the one action a click does on it (click, toggle, expand or
// collapse), handed to the frame loop.

#include <cstdint>
#include <string_view>

#include "accessibility_linux.h"

namespace tolvane::platform {

// Serves the one action of a control, whose index is 0; another index gets an empty name or a
// false reply. DoAction only queues an Activate request for the frame loop, so a true reply means
// that it was accepted, not that it has happened yet.
int handle_action(AtspiObjects& objects, sd_bus_message* message, const AccessibleNode& n, const char* member,
                  sd_bus_error* error) {
  const std::string_view m(member);
  const char* name = action_name(n);
  std::int32_t at = 0;
  if (m == "GetActions") return reply_with(message, "a(sss)", 1, name, "", "");
  if (m == "GetName" || m == "GetLocalizedName" || m == "GetDescription" || m == "GetKeyBinding") {
    if (sd_bus_message_read(message, "i", &at) < 0) return -EINVAL;
    const bool named = at == 0 && (m == "GetName" || m == "GetLocalizedName");
    return reply_with(message, "s", named ? name : "");
  }
  if (m == "DoAction") {
    if (sd_bus_message_read(message, "i", &at) < 0) return -EINVAL;
    // A disabled control refuses: nothing is queued and the client reads false.
    const bool done = at == 0 && n.states.enabled;
    if (done) objects.request(AccessibleAction::Activate, n.id);
    return reply_with(message, "b", done ? 1 : 0);
  }
  return sd_bus_error_setf(error, SD_BUS_ERROR_UNKNOWN_METHOD, "no method %s.%s here", kAction, member);
}

// NActions is there only for a control whose action has a name; otherwise 0 says that the property
// does not exist.
int append_action_property(sd_bus_message* reply, const AccessibleNode& n, std::string_view name) {
  if (*action_name(n) != '\0' && name == "NActions") return sd_bus_message_append(reply, "v", "i", 1);
  return 0;
}

}  // namespace tolvane::platform
