// The application's own object, the root of the window's tree: the Accessible interface that
// holds the window as its one child, and the Application interface.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "accessibility_linux.h"

namespace tolvane::platform {

// Answers for the application's root object, which is id 0 and no node of the tree. Most replies
// are constants; the children come from the bridge's current tree, and the application's name,
// number and place in the desktop from application(), parts of which the registry fills in while
// the connection runs. Calls arrive in handle_root and property reads in append_root_property,
// which adds to its caller's reply and returns 0 for a name it does not know.
int handle_root(AtspiObjects& objects, sd_bus_message* message, const char* interface, const char* member,
                sd_bus_error* error) {
  const std::string_view in(interface);
  const std::string_view m(member);
  if (in == kAccessible) {
    if (m == "GetRole") return reply_with(message, "u", kApplicationRole.code);
    if (m == "GetRoleName" || m == "GetLocalizedRoleName") return reply_with(message, "s", kApplicationRole.name);
    if (m == "GetState") return reply_with(message, "au", 2, 0u, 0u);
    if (m == "GetInterfaces") return reply_with(message, "as", 2, kAccessible, kApplication);
    // Unlike the window, which answers 0, the root does not know its place among the desktop's
    // applications, so it gives -1.
    if (m == "GetIndexInParent") return reply_with(message, "i", -1);
    if (m == "GetAttributes") return reply_with(message, "a{ss}", 1, "toolkit", "Tolvane");
    if (m == "GetRelationSet") return reply_with(message, "a(ua(so))", 0);
    if (m == "GetApplication") return reply_with(message, "(so)", objects.unique_name().c_str(), kRootPath);
    if (m == "GetChildren" || m == "GetChildAtIndex") {
      std::int32_t at = 0;
      // Only GetChildAtIndex carries an argument; the test on the left keeps GetChildren from
      // reading one that is not there.
      if (m == "GetChildAtIndex" && sd_bus_message_read(message, "i", &at) < 0) return -EINVAL;
      sd_bus_message* raw = nullptr;
      int rc = sd_bus_message_new_method_return(message, &raw);
      const BusMessage reply(raw);
      const std::vector<std::uint64_t> kids = objects.children(0);
      if (m == "GetChildren") {
        if (rc >= 0) rc = sd_bus_message_open_container(raw, 'a', "(so)");
        for (const std::uint64_t kid : kids) {
          if (rc >= 0) rc = objects.append_reference(raw, kid);
        }
        if (rc >= 0) rc = sd_bus_message_close_container(raw);
      } else if (rc >= 0) {
        // The window is at index 0; 1 or -1, or 0 while there is no window, gives the null
        // reference.
        rc = at >= 0 && static_cast<std::size_t>(at) < kids.size()
                 ? objects.append_reference(raw, kids[static_cast<std::size_t>(at)])
                 : objects.append_null_reference(raw);
      }
      if (rc >= 0) rc = sd_bus_send(nullptr, raw, nullptr);
      return rc < 0 ? rc : 1;
    }
  }
  if (in == kApplication) {
    if (m == "GetLocale") return reply_with(message, "s", "");
    if (m == "GetApplicationBusAddress") return reply_with(message, "s", "");
    // Acknowledged and not recorded: events are sent as signals on the bus, whoever has
    // registered.
    if (m == "RegisterEventListener" || m == "DeregisterEventListener") return reply_empty(message);
  }
  return sd_bus_error_setf(error, SD_BUS_ERROR_UNKNOWN_METHOD, "no method %s.%s on the application", interface, member);
}

int append_root_property(const AtspiObjects& objects, sd_bus_message* reply, std::string_view interface,
                         std::string_view name) {
  if (interface == kAccessible) {
    if (name == "Name") return sd_bus_message_append(reply, "v", "s", objects.application().name.c_str());
    if (name == "Description" || name == "HelpText" || name == "AccessibleId" || name == "Locale") {
      return sd_bus_message_append(reply, "v", "s", "");
    }
    if (name == "ChildCount") return sd_bus_message_append(reply, "v", "i", objects.child_count(0));
    if (name == "Parent") {
      // The registry's name and path arrive with its answer to the embedding. Until then, or when
      // it refused, the well-known registry name stands in for the missing one.
      const std::string registry =
          objects.application().registry_name.empty() ? kRegistryName : objects.application().registry_name;
      return sd_bus_message_append(reply, "v", "(so)", registry.c_str(), objects.application().desktop_path.c_str());
    }
  }
  if (interface == kApplication) {
    if (name == "ToolkitName") return sd_bus_message_append(reply, "v", "s", "Tolvane");
    if (name == "Version") return sd_bus_message_append(reply, "v", "s", TOLVANE_VERSION);
    if (name == "AtspiVersion") return sd_bus_message_append(reply, "v", "s", "2.1");
    // The number that the registry assigned through Properties.Set, which handle_properties
    // stores.
    if (name == "Id") return sd_bus_message_append(reply, "v", "i", objects.application().id);
  }
  return 0;
}

}  // namespace tolvane::platform
