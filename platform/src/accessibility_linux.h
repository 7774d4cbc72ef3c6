#pragma once
// What the files of the AT-SPI bridge share: AT-SPI's numbers and names, the tree the serving
// thread answers from as the interface handlers read it, and the handlers themselves, one per
// AT-SPI interface (accessibility_<interface>_linux.cpp). The bus plumbing, the serving thread and
// the events are accessibility_linux.cpp's. Linux only.

#include <systemd/sd-bus.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "accessibility_changes.h"
#include "platform/accessibility.h"
#include "session_bus_linux.h"

namespace tolvane::platform {

constexpr const char* kPathPrefix = "/org/a11y/atspi/accessible";
constexpr const char* kRootPath = "/org/a11y/atspi/accessible/root";
constexpr const char* kNullPath = "/org/a11y/atspi/null";
constexpr const char* kRegistryName = "org.a11y.atspi.Registry";
constexpr const char* kAccessible = "org.a11y.atspi.Accessible";
constexpr const char* kApplication = "org.a11y.atspi.Application";
constexpr const char* kComponent = "org.a11y.atspi.Component";
constexpr const char* kAction = "org.a11y.atspi.Action";
constexpr const char* kText = "org.a11y.atspi.Text";
constexpr const char* kEditableText = "org.a11y.atspi.EditableText";
constexpr const char* kValue = "org.a11y.atspi.Value";

// ---- AT-SPI's numbers and names ----

// AtspiRole values (at-spi2-core's atspi-constants.h) and the names GetRoleName gives.
struct RoleCode {
  std::uint32_t code;
  const char* name;
};
constexpr RoleCode kApplicationRole{75, "application"};

RoleCode role_code(AccessibleRole role);

// AtspiStateType values and their event names.
enum AtspiState : std::uint32_t {
  kActive = 1,
  kChecked = 4,
  kCollapsed = 5,
  kEditable = 7,
  kEnabled = 8,
  kExpandable = 9,
  kExpanded = 10,
  kFocusable = 11,
  kFocused = 12,
  kModal = 16,
  kSelectable = 22,
  kSelected = 23,
  kSensitive = 24,
  kShowing = 25,
  kSingleLine = 26,
  kVisible = 30,
  kCheckable = 41,
  kReadOnly = 43,
};

struct StateBit {
  AtspiState state;
  const char* name;
};

// The states a node's AccessibleStates say, each with its name in StateChanged events.
std::vector<StateBit> node_states(const AccessibleNode& node, bool window_focused);

// The action a click does on this node, empty where it has none.
const char* action_name(const AccessibleNode& node);
bool has_text(const AccessibleNode& node);
bool editable(const AccessibleNode& node);
// What the Text interface reads: a field's value, a label's name.
const std::string& node_text(const AccessibleNode& node);
// The interfaces the node's object answers.
std::vector<const char*> node_interfaces(const AccessibleNode& node);

// Characters [start, end) of UTF-8 `text`; end -1 (or past the end) is the end. AT-SPI counts text
// in characters (code points); a stray continuation byte counts as a character of its own.
std::string character_range(std::string_view text, std::int32_t start, std::int32_t end);
std::int32_t character_count(std::string_view text);

std::string node_path(std::uint64_t id);
// The node id a path names, 0 for the application's root; false for none of ours.
bool parse_path(const char* path, std::uint64_t& id);

// ---- what the handlers answer from ----

// The application's own object, the root of the window's tree.
struct AtspiApplication {
  std::string name;
  std::string registry_name;  // the desktop's bus name, from the embedding
  std::string desktop_path = kRootPath;
  std::int32_t id = 0;  // as the registry numbered it
};

// The tree the serving thread last announced, the bridge's names on the bus, and the requests
// the handlers hand on to the frame loop. Only the serving thread reads it.
class AtspiObjects {
 public:
  virtual ~AtspiObjects() = default;

  const AccessibleTree& tree() const { return tree_; }
  const AccessibleTreeIndex& index() const { return index_; }
  const std::string& unique_name() const { return unique_name_; }
  const AtspiApplication& application() const { return application_; }

  const AccessibleNode* node(std::uint64_t id) const;
  // Of `id`, or of the application's root for 0.
  std::int32_t child_count(std::uint64_t id) const;
  std::vector<std::uint64_t> children(std::uint64_t id) const;
  AccessibleBounds screen_bounds(const AccessibleNode& node) const;
  // A reference to the object of `id` (0: the application's root), or to none.
  int append_reference(sd_bus_message* message, std::uint64_t id) const;
  int append_null_reference(sd_bus_message* message) const;

  // Hands the frame loop what a client asked of a control.
  virtual void request(AccessibleAction action, std::uint64_t node, std::string text = {}) = 0;

 protected:
  AccessibleTree tree_;
  AccessibleTreeIndex index_;
  std::string unique_name_;
  AtspiApplication application_;
};

// Replies with the values `types` describes; sd-bus takes the reply's fields as varargs.
template <typename... Values>
int reply_with(sd_bus_message* message, const char* types, Values... values) {
  sd_bus_message* raw = nullptr;
  int rc = sd_bus_message_new_method_return(message, &raw);
  const BusMessage reply(raw);
  if (rc >= 0) rc = sd_bus_message_append(raw, types, values...);
  if (rc >= 0) rc = sd_bus_send(nullptr, raw, nullptr);
  return rc < 0 ? rc : 1;
}

int reply_empty(sd_bus_message* message);

// ---- one handler per interface ----
// A method handler answers a call of `member` (1, or an sd-bus error code); a property one appends
// the property `name` as a variant (1), or gives 0 where the object has no such property.

// The application's root: its Accessible and Application methods and properties.
int handle_root(AtspiObjects& objects, sd_bus_message* message, const char* interface, const char* member,
                sd_bus_error* error);
int append_root_property(const AtspiObjects& objects, sd_bus_message* reply, std::string_view interface,
                         std::string_view name);

int handle_accessible(AtspiObjects& objects, sd_bus_message* message, const AccessibleNode& node, const char* member,
                      sd_bus_error* error);
int append_accessible_property(const AtspiObjects& objects, sd_bus_message* reply, const AccessibleNode& node,
                               std::string_view name);

int handle_component(AtspiObjects& objects, sd_bus_message* message, const AccessibleNode& node, const char* member,
                     sd_bus_error* error);

int handle_action(AtspiObjects& objects, sd_bus_message* message, const AccessibleNode& node, const char* member,
                  sd_bus_error* error);
int append_action_property(sd_bus_message* reply, const AccessibleNode& node, std::string_view name);

int handle_text(AtspiObjects& objects, sd_bus_message* message, const AccessibleNode& node, const char* member,
                sd_bus_error* error);
int append_text_property(sd_bus_message* reply, const AccessibleNode& node, std::string_view name);

int handle_editable_text(AtspiObjects& objects, sd_bus_message* message, const AccessibleNode& node, const char* member,
                         sd_bus_error* error);

// Value has properties alone: a progress bar's fraction done.
int append_value_property(sd_bus_message* reply, const AccessibleNode& node, std::string_view name);

}  // namespace tolvane::platform
