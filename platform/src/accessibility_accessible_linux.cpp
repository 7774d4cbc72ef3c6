// The Accessible interface of a control: its role, states, interfaces, place among its siblings and
// children, and its name, description and parent.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "accessibility_linux.h"

namespace tolvane::platform {

// Answers a client's calls on one control from the tree the bridge holds. Calls with a fixed shape
// return at once through reply_with; those that carry a list or an object reference build the
// reply step by step in `raw`, where `rc` keeps the first failure and the later steps are skipped.
// Property reads take the other way in, append_accessible_property, which only adds a value to a
// reply that its caller owns and sends.
int handle_accessible(AtspiObjects& objects, sd_bus_message* message, const AccessibleNode& n, const char* member,
                      sd_bus_error* error) {
  const std::string_view m(member);
  const std::vector<const char*> interfaces = node_interfaces(n);
  if (m == "GetRole") return reply_with(message, "u", role_code(n.role).code);
  if (m == "GetRoleName" || m == "GetLocalizedRoleName") return reply_with(message, "s", role_code(n.role).name);
  if (m == "GetIndexInParent") {
    // The window is the tree's first node and has no entry in the index, which would answer -1 for
    // it; as the root's one child its place is 0.
    return reply_with(message, "i",
                      n.id == objects.tree().nodes.front().id ? 0 : objects.index().index_in_parent(n.id));
  }
  if (m == "GetAttributes") return reply_with(message, "a{ss}", 0);
  if (m == "GetRelationSet") return reply_with(message, "a(ua(so))", 0);
  if (m == "GetApplication") return reply_with(message, "(so)", objects.unique_name().c_str(), kRootPath);
  sd_bus_message* raw = nullptr;
  int rc = sd_bus_message_new_method_return(message, &raw);
  const BusMessage reply(raw);
  if (m == "GetState") {
    std::uint32_t words[2] = {0, 0};
    for (const StateBit& bit : node_states(n, objects.tree().window_focused)) {
      // The states travel as two 32-bit words, low word first, so a state number must stay below
      // 64. State 40, say, goes to word 40 / 32 = 1, bit 40 % 32 = 8.
      words[bit.state / 32] |= 1u << (bit.state % 32);
    }
    if (rc >= 0) rc = sd_bus_message_append(raw, "au", 2, words[0], words[1]);
  } else if (m == "GetInterfaces") {
    if (rc >= 0) rc = sd_bus_message_open_container(raw, 'a', "s");
    for (const char* i : interfaces) {
      if (rc >= 0) rc = sd_bus_message_append(raw, "s", i);
    }
    if (rc >= 0) rc = sd_bus_message_close_container(raw);
  } else if (m == "GetChildren") {
    if (rc >= 0) rc = sd_bus_message_open_container(raw, 'a', "(so)");
    for (const std::uint64_t kid : objects.index().children(n.id)) {
      if (rc >= 0) rc = objects.append_reference(raw, kid);
    }
    if (rc >= 0) rc = sd_bus_message_close_container(raw);
  } else if (m == "GetChildAtIndex") {
    std::int32_t at = 0;
    if (sd_bus_message_read(message, "i", &at) < 0) return -EINVAL;
    const std::vector<std::uint64_t>& kids = objects.index().children(n.id);
    if (rc >= 0) {
      // An index out of range gets the null reference, not an error: with three children, 3 and -1
      // both end there.
      rc = at >= 0 && static_cast<std::size_t>(at) < kids.size()
               ? objects.append_reference(raw, kids[static_cast<std::size_t>(at)])
               : objects.append_null_reference(raw);
    }
  } else {
    return sd_bus_error_setf(error, SD_BUS_ERROR_UNKNOWN_METHOD, "no method %s", member);
  }
  // With no bus given, sd-bus sends the reply on the connection the message belongs to.
  if (rc >= 0) rc = sd_bus_send(nullptr, raw, nullptr);
  return rc < 0 ? rc : 1;
}

// Adds the named property as a variant. 0 means that there is no such property, which Get turns
// into an error and GetAll skips.
int append_accessible_property(const AtspiObjects& objects, sd_bus_message* reply, const AccessibleNode& n,
                               std::string_view name) {
  if (name == "Name") return sd_bus_message_append(reply, "v", "s", n.name.c_str());
  if (name == "Description" || name == "HelpText") return sd_bus_message_append(reply, "v", "s", n.description.c_str());
  if (name == "AccessibleId") return sd_bus_message_append(reply, "v", "s", std::to_string(n.id).c_str());
  if (name == "Locale") return sd_bus_message_append(reply, "v", "s", "");
  if (name == "ChildCount") return sd_bus_message_append(reply, "v", "i", objects.child_count(n.id));
  if (name == "Parent") {
    int rc = sd_bus_message_open_container(reply, 'v', "(so)");
    // The window is told by its address, so `n` must be the tree's own element and not a copy. Its
    // parent is 0, the application's root.
    if (rc >= 0) rc = objects.append_reference(reply, &n == &objects.tree().nodes.front() ? 0 : n.parent);
    if (rc >= 0) rc = sd_bus_message_close_container(reply);
    // Success has to be positive here, since 0 would read as a missing property.
    return rc < 0 ? rc : 1;
  }
  return 0;
}

}  // namespace tolvane::platform
