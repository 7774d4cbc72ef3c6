// The window's accessibility tree on AT-SPI: the org.a11y.atspi interfaces served straight over
// sd-bus on a connection of the bridge's own to the accessibility bus, embedded in the desktop's
// registry. One thread owns the connection; the frame loop hands it trees and takes requests.
//
//   1. AT-SPI's numbers and names: roles, states, actions, interfaces, text offsets
//   2. LinuxAccessibilityBridge: start-up, the serving thread, publishing and events
//   3. method calls: Accessible, Application, Component, Action, Text, EditableText, Value
//   4. properties

#include <poll.h>
#include <sys/eventfd.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "accessibility_changes.h"
#include "platform/accessibility.h"
#include "platform/log.h"
#include "platform/thread.h"
#include "session_bus_linux.h"

namespace tolvane::platform {

namespace {

constexpr std::string_view kLogTarget = "tolvane::platform::accessibility";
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
constexpr const char* kProperties = "org.freedesktop.DBus.Properties";
constexpr const char* kObjectEvents = "org.a11y.atspi.Event.Object";
constexpr const char* kWindowEvents = "org.a11y.atspi.Event.Window";
constexpr const char* kFocusEvents = "org.a11y.atspi.Event.Focus";
constexpr std::uint64_t kCallTimeoutMicroseconds = 5'000'000;

// ---- 1. AT-SPI's numbers and names ----

// AtspiRole values (at-spi2-core's atspi-constants.h) and the names GetRoleName gives.
struct RoleCode {
  std::uint32_t code;
  const char* name;
};
constexpr RoleCode kApplicationRole{75, "application"};

RoleCode role_code(AccessibleRole role) {
  switch (role) {
    case AccessibleRole::Window:
      return {23, "frame"};
    case AccessibleRole::Dialog:
      return {16, "dialog"};
    case AccessibleRole::Region:
      return {110, "landmark"};
    case AccessibleRole::Group:
      return {99, "grouping"};
    case AccessibleRole::MenuBar:
      return {34, "menu bar"};
    case AccessibleRole::Menu:
      return {33, "menu"};
    case AccessibleRole::MenuItem:
      return {35, "menu item"};
    case AccessibleRole::Button:
      return {43, "push button"};
    case AccessibleRole::Link:
      return {88, "link"};
    case AccessibleRole::CheckBox:
      return {7, "check box"};
    case AccessibleRole::TextField:
      return {79, "entry"};
    case AccessibleRole::Label:
      return {29, "label"};
    case AccessibleRole::Image:
      return {27, "image"};
    case AccessibleRole::ListItem:
      return {32, "list item"};
    case AccessibleRole::ProgressBar:
      return {42, "progress bar"};
    case AccessibleRole::ToolTip:
      return {64, "tool tip"};
    case AccessibleRole::Alert:
      return {101, "notification"};
  }
  return {29, "label"};
}

// AtspiStateType values and their event names.
enum State : std::uint32_t {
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
  State state;
  const char* name;
};

// The states a node's AccessibleStates say, each with its name in StateChanged events.
std::vector<StateBit> node_states(const AccessibleNode& node, bool window_focused) {
  const AccessibleStates& s = node.states;
  std::vector<StateBit> states = {{kVisible, "visible"}, {kShowing, "showing"}};
  if (s.enabled) {
    states.push_back({kEnabled, "enabled"});
    states.push_back({kSensitive, "sensitive"});
  }
  if (s.focusable) states.push_back({kFocusable, "focusable"});
  if (s.focused) states.push_back({kFocused, "focused"});
  if (s.selectable) states.push_back({kSelectable, "selectable"});
  if (s.selected) states.push_back({kSelected, "selected"});
  if (s.checkable) states.push_back({kCheckable, "checkable"});
  if (s.checked) states.push_back({kChecked, "checked"});
  if (s.expandable) {
    states.push_back({kExpandable, "expandable"});
    states.push_back(s.expanded ? StateBit{kExpanded, "expanded"} : StateBit{kCollapsed, "collapsed"});
  }
  if (s.read_only) states.push_back({kReadOnly, "read-only"});
  if (s.modal) states.push_back({kModal, "modal"});
  if (node.role == AccessibleRole::TextField) {
    states.push_back({kSingleLine, "single-line"});
    if (!s.read_only && s.enabled) states.push_back({kEditable, "editable"});
  }
  if (node.role == AccessibleRole::Window && window_focused) states.push_back({kActive, "active"});
  return states;
}

// The action a click does on this node, empty where it has none.
const char* action_name(const AccessibleNode& node) {
  switch (node.role) {
    case AccessibleRole::Button:
    case AccessibleRole::Link:
    case AccessibleRole::MenuItem:
    case AccessibleRole::ListItem:
      return "click";
    case AccessibleRole::CheckBox:
      return "toggle";
    case AccessibleRole::Menu:
      return node.states.expanded ? "collapse" : "expand";
    default:
      return node.states.expandable ? (node.states.expanded ? "collapse" : "expand") : "";
  }
}

bool has_text(const AccessibleNode& node) {
  return node.role == AccessibleRole::TextField || node.role == AccessibleRole::Label;
}
bool editable(const AccessibleNode& node) {
  return node.role == AccessibleRole::TextField && !node.states.read_only && node.states.enabled;
}
// What the Text interface reads: a field's value, a label's name.
const std::string& node_text(const AccessibleNode& node) {
  return node.role == AccessibleRole::TextField ? node.value : node.name;
}

std::vector<const char*> node_interfaces(const AccessibleNode& node) {
  std::vector<const char*> interfaces = {kAccessible, kComponent};
  if (*action_name(node) != '\0') interfaces.push_back(kAction);
  if (has_text(node)) interfaces.push_back(kText);
  if (editable(node)) interfaces.push_back(kEditableText);
  if (node.role == AccessibleRole::ProgressBar) interfaces.push_back(kValue);
  return interfaces;
}

// Byte offsets of the code points of UTF-8 `text`, with text.size() last: AT-SPI counts text in
// characters. A stray continuation byte counts as a character of its own.
std::vector<std::size_t> character_starts(std::string_view text) {
  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 || starts.empty() || i - starts.back() >= 4) {
      starts.push_back(i);
    }
  }
  starts.push_back(text.size());
  return starts;
}

// Characters [start, end) of `text`; end -1 (or past the end) is the end.
std::string character_range(std::string_view text, std::int32_t start, std::int32_t end) {
  const std::vector<std::size_t> starts = character_starts(text);
  const auto count = static_cast<std::int32_t>(starts.size() - 1);
  if (end < 0 || end > count) end = count;
  start = std::clamp(start, 0, count);
  if (end <= start) return {};
  return std::string(text.substr(starts[static_cast<std::size_t>(start)],
                                 starts[static_cast<std::size_t>(end)] - starts[static_cast<std::size_t>(start)]));
}

std::int32_t character_count(std::string_view text) {
  return static_cast<std::int32_t>(character_starts(text).size() - 1);
}

std::string node_path(std::uint64_t id) { return std::string(kPathPrefix) + "/" + std::to_string(id); }

// The node id a path names, 0 for the application's root; false for none of ours.
bool parse_path(const char* path, std::uint64_t& id) {
  const std::string_view text(path == nullptr ? "" : path);
  if (text == kRootPath) {
    id = 0;
    return true;
  }
  const std::string prefix = std::string(kPathPrefix) + "/";
  if (text.size() <= prefix.size() || text.substr(0, prefix.size()) != prefix) return false;
  const std::string_view digits = text.substr(prefix.size());
  std::uint64_t value = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return false;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    if (value > (UINT64_MAX - digit) / 10) return false;  // past 64 bits
    value = value * 10 + digit;
  }
  if (value == 0) return false;
  id = value;
  return true;
}

// ---- 2. LinuxAccessibilityBridge ----

// Where the system has no accessibility bus: nothing listens, ever.
class SilentBridge final : public AccessibilityBridge {
 public:
  bool active() const override { return false; }
  void publish(AccessibleTree) override {}
  std::vector<AccessibleRequest> take_requests() override { return {}; }
};

class LinuxAccessibilityBridge final : public AccessibilityBridge {
 public:
  LinuxAccessibilityBridge(SessionBus bus, int wake_fd, std::string app_name, std::function<void()> wake)
      : bus_(std::move(bus)), wake_fd_(wake_fd), app_name_(std::move(app_name)), wake_(std::move(wake)) {}
  ~LinuxAccessibilityBridge() override;
  LinuxAccessibilityBridge(const LinuxAccessibilityBridge&) = delete;
  LinuxAccessibilityBridge& operator=(const LinuxAccessibilityBridge&) = delete;

  Result<void> start();

  bool active() const override { return active_.load(std::memory_order_relaxed); }
  void publish(AccessibleTree tree) override;
  std::vector<AccessibleRequest> take_requests() override;

 private:
  void serve();
  void take_published_tree();
  void emit_changes(const AccessibleTree& before, const AccessibleTreeIndex& old_index,
                    const AccessibleChanges& changes);
  void request(AccessibleAction action, std::uint64_t node, std::string text = {});

  // Events, on the object of `id` (0: the application's root).
  void emit(std::uint64_t id, const char* interface, const char* member, const char* detail, std::int32_t detail1,
            std::int32_t detail2, char variant_type, const void* variant_value);
  void emit_child(std::uint64_t parent, const char* detail, std::int32_t index, std::uint64_t child);
  void emit_state(std::uint64_t id, const char* state, bool on);

  static int on_embedded(sd_bus_message* reply, void* self, sd_bus_error*);
  static int on_message(sd_bus_message* message, void* self, sd_bus_error* error);
  int handle(sd_bus_message* message, sd_bus_error* error);
  int handle_root(sd_bus_message* message, const char* interface, const char* member, sd_bus_error* error);
  int handle_node(sd_bus_message* message, const AccessibleNode& node, const char* interface, const char* member,
                  sd_bus_error* error);
  int handle_text(sd_bus_message* message, const AccessibleNode& node, const char* member, sd_bus_error* error);
  int handle_properties(sd_bus_message* message, std::uint64_t id, const char* member, sd_bus_error* error);
  // Appends one property as a variant; 0 where the object has no such property.
  int append_property(sd_bus_message* reply, std::uint64_t id, std::string_view interface, std::string_view name);

  int append_reference(sd_bus_message* message, std::uint64_t id) const;
  int append_null_reference(sd_bus_message* message) const;
  const AccessibleNode* node(std::uint64_t id) const;
  std::int32_t child_count(std::uint64_t id) const;
  std::vector<std::uint64_t> children(std::uint64_t id) const;
  AccessibleBounds screen_bounds(const AccessibleNode& node) const;

  SessionBus bus_;
  int wake_fd_ = -1;
  std::string app_name_;
  std::function<void()> wake_;
  std::string unique_name_;
  std::string registry_name_;  // the desktop's bus name, from the embedding
  std::string desktop_path_ = kRootPath;
  std::int32_t app_id_ = 0;

  // The serving thread's copy of the last tree it announced.
  AccessibleTree tree_;
  AccessibleTreeIndex index_;

  // Shared with the frame loop.
  std::mutex mutex_;
  AccessibleTree pending_;
  bool has_pending_ = false;
  std::vector<AccessibleRequest> requests_;
  std::atomic<bool> active_{false};
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

LinuxAccessibilityBridge::~LinuxAccessibilityBridge() {
  stop_ = true;
  eventfd_write(wake_fd_, 1);
  if (thread_.joinable()) thread_.join();
  bus_.reset();
  close(wake_fd_);
}

Result<void> LinuxAccessibilityBridge::start() {
  sd_bus* bus = bus_.get();
  const char* unique = nullptr;
  int rc = sd_bus_get_unique_name(bus, &unique);
  if (rc < 0) return make_error(std::string("the accessibility bus gave no name (") + std::strerror(-rc) + ")");
  unique_name_ = unique;
  rc = sd_bus_add_fallback(bus, nullptr, kPathPrefix, &LinuxAccessibilityBridge::on_message, this);
  // Clients first ask for a copy of every object at once; an empty one sends them to ask object by
  // object, which keeps the bridge's work to what a client reads.
  static const sd_bus_message_handler_t on_cache = [](sd_bus_message* message, void*, sd_bus_error*) {
    std::uint8_t type = 0;
    if (sd_bus_message_get_type(message, &type) < 0 || type != SD_BUS_MESSAGE_METHOD_CALL ||
        !sd_bus_message_is_method_call(message, "org.a11y.atspi.Cache", "GetItems")) {
      return 0;
    }
    return sd_bus_reply_method_return(message, "a((so)(so)(so)iiassusau)", 0) < 0 ? -EIO : 1;
  };
  if (rc >= 0) rc = sd_bus_add_object(bus, nullptr, "/org/a11y/atspi/cache", on_cache, this);
  if (rc < 0) return make_error(std::string("couldn't serve the accessible objects (") + std::strerror(-rc) + ")");
  // Asked without blocking: the serving thread answers whatever the registry asks meanwhile.
  sd_bus_message* raw = nullptr;
  rc = sd_bus_message_new_method_call(bus, &raw, kRegistryName, kRootPath, "org.a11y.atspi.Socket", "Embed");
  const BusMessage call(raw);
  if (rc >= 0) rc = sd_bus_message_append(raw, "(so)", unique_name_.c_str(), kRootPath);
  if (rc >= 0) rc = sd_bus_call_async(bus, nullptr, raw, &LinuxAccessibilityBridge::on_embedded, this, 0);
  if (rc < 0)
    return make_error(std::string("couldn't ask the registry to embed the window (") + std::strerror(-rc) + ")");
  thread_ = std::thread([this] { run_guarded([this] { serve(); }, kLogTarget); });
  return {};
}

int LinuxAccessibilityBridge::on_embedded(sd_bus_message* reply, void* self_pointer, sd_bus_error*) {
  auto* self = static_cast<LinuxAccessibilityBridge*>(self_pointer);
  if (const sd_bus_error* error = sd_bus_message_get_error(reply)) {
    log(LogLevel::Warn, kLogTarget, "the accessibility registry refused the window: " + bus_error_text(*error, -EIO));
    return 0;
  }
  const char* name = nullptr;
  const char* path = nullptr;
  if (sd_bus_message_read(reply, "(so)", &name, &path) >= 0) {
    self->registry_name_ = name;
    self->desktop_path_ = path;
  }
  return 0;
}

void LinuxAccessibilityBridge::publish(AccessibleTree tree) {
  {
    std::lock_guard lock(mutex_);
    pending_ = std::move(tree);
    has_pending_ = true;
  }
  eventfd_write(wake_fd_, 1);
}

std::vector<AccessibleRequest> LinuxAccessibilityBridge::take_requests() {
  std::lock_guard lock(mutex_);
  std::vector<AccessibleRequest> taken;
  taken.swap(requests_);
  return taken;
}

void LinuxAccessibilityBridge::request(AccessibleAction action, std::uint64_t node, std::string text) {
  {
    std::lock_guard lock(mutex_);
    requests_.push_back({action, node, std::move(text)});
  }
  if (wake_) wake_();
}

void LinuxAccessibilityBridge::serve() {
  sd_bus* bus = bus_.get();
  while (!stop_) {
    int rc = 0;
    while ((rc = sd_bus_process(bus, nullptr)) > 0) {
    }
    if (rc < 0) {
      log(LogLevel::Warn, kLogTarget, std::string("the accessibility bus is gone (") + std::strerror(-rc) + ")");
      return;
    }
    take_published_tree();
    sd_bus_flush(bus);
    pollfd fds[2] = {};
    fds[0].fd = sd_bus_get_fd(bus);
    fds[0].events = static_cast<short>(sd_bus_get_events(bus));
    fds[1].fd = wake_fd_;
    fds[1].events = POLLIN;
    std::uint64_t due = UINT64_MAX;
    sd_bus_get_timeout(bus, &due);
    poll(fds, 2, poll_timeout_ms(due));
    if ((fds[1].revents & POLLIN) != 0) {
      eventfd_t count = 0;
      eventfd_read(wake_fd_, &count);
    }
  }
}

void LinuxAccessibilityBridge::take_published_tree() {
  AccessibleTree next;
  {
    std::lock_guard lock(mutex_);
    if (!has_pending_) return;
    next = std::move(pending_);
    has_pending_ = false;
  }
  const AccessibleChanges changes = diff_accessible_trees(tree_, next);
  if (changes.empty()) return;
  AccessibleTree before = std::move(tree_);
  AccessibleTreeIndex old_index = std::move(index_);
  tree_ = std::move(next);
  index_ = AccessibleTreeIndex(tree_);
  emit_changes(before, old_index, changes);
}

// ---- events ----

void LinuxAccessibilityBridge::emit(std::uint64_t id, const char* interface, const char* member, const char* detail,
                                    std::int32_t detail1, std::int32_t detail2, char variant_type,
                                    const void* variant_value) {
  sd_bus_message* raw = nullptr;
  const std::string path = id == 0 ? std::string(kRootPath) : node_path(id);
  int rc = sd_bus_message_new_signal(bus_.get(), &raw, path.c_str(), interface, member);
  const BusMessage signal(raw);
  if (rc >= 0) rc = sd_bus_message_append(raw, "sii", detail, detail1, detail2);
  if (rc >= 0) {
    switch (variant_type) {
      case 's':
        rc = sd_bus_message_append(raw, "v", "s", static_cast<const char*>(variant_value));
        break;
      case 'd':
        rc = sd_bus_message_append(raw, "v", "d", *static_cast<const double*>(variant_value));
        break;
      case 'u':
        rc = sd_bus_message_append(raw, "v", "u", *static_cast<const std::uint32_t*>(variant_value));
        break;
      case 'r': {
        const std::uint64_t child = *static_cast<const std::uint64_t*>(variant_value);
        rc = sd_bus_message_open_container(raw, 'v', "(so)");
        if (rc >= 0) rc = append_reference(raw, child);
        if (rc >= 0) rc = sd_bus_message_close_container(raw);
        break;
      }
      default:
        rc = sd_bus_message_append(raw, "v", "i", 0);
        break;
    }
  }
  if (rc >= 0) rc = sd_bus_message_append(raw, "a{sv}", 0);
  if (rc >= 0) rc = sd_bus_send(bus_.get(), raw, nullptr);
  if (rc < 0) log(LogLevel::Debug, kLogTarget, std::string("couldn't send an event (") + std::strerror(-rc) + ")");
}

void LinuxAccessibilityBridge::emit_child(std::uint64_t parent, const char* detail, std::int32_t index,
                                          std::uint64_t child) {
  emit(parent, kObjectEvents, "ChildrenChanged", detail, index, 0, 'r', &child);
}

void LinuxAccessibilityBridge::emit_state(std::uint64_t id, const char* state, bool on) {
  emit(id, kObjectEvents, "StateChanged", state, on ? 1 : 0, 0, 'i', nullptr);
}

void LinuxAccessibilityBridge::emit_changes(const AccessibleTree& before, const AccessibleTreeIndex& old_index,
                                            const AccessibleChanges& changes) {
  // The window itself hangs under the application's root.
  const std::uint64_t old_window = before.nodes.empty() ? 0 : before.nodes.front().id;
  const std::uint64_t new_window = tree_.nodes.empty() ? 0 : tree_.nodes.front().id;
  if (old_window != new_window) {
    if (old_window != 0) emit_child(0, "remove", 0, old_window);
    if (new_window != 0) emit_child(0, "add", 0, new_window);
  }
  // A client holding a control that went (a menu entry that came to mean something else is another
  // control) learns that it is gone; it answers nothing from now on.
  for (const std::uint64_t gone : changes.removed) emit_state(gone, "defunct", true);
  for (const std::uint64_t parent : changes.children_changed) {
    const std::vector<std::uint64_t>& old_children = old_index.children(parent);
    const std::vector<std::uint64_t>& new_children = index_.children(parent);
    for (std::size_t i = 0; i < old_children.size(); ++i) {
      if (std::find(new_children.begin(), new_children.end(), old_children[i]) == new_children.end()) {
        emit_child(parent, "remove", static_cast<std::int32_t>(i), old_children[i]);
      }
    }
    for (std::size_t i = 0; i < new_children.size(); ++i) {
      if (std::find(old_children.begin(), old_children.end(), new_children[i]) == old_children.end()) {
        emit_child(parent, "add", static_cast<std::int32_t>(i), new_children[i]);
      }
    }
  }
  for (const AccessibleNodeChange& change : changes.changed) {
    const AccessibleNode* now = node(change.id);
    if (now == nullptr) continue;
    if (change.name) emit(change.id, kObjectEvents, "PropertyChange", "accessible-name", 0, 0, 's', now->name.c_str());
    if (change.description) {
      emit(change.id, kObjectEvents, "PropertyChange", "accessible-description", 0, 0, 's', now->description.c_str());
    }
    if (change.role) {
      const std::uint32_t code = role_code(now->role).code;
      emit(change.id, kObjectEvents, "PropertyChange", "accessible-role", 0, 0, 'u', &code);
    }
    if (change.progress && now->progress >= 0) {
      emit(change.id, kObjectEvents, "PropertyChange", "accessible-value", 0, 0, 'd', &now->progress);
    }
    if (change.value && now->role == AccessibleRole::TextField) {
      const std::size_t old_at = old_index.find(change.id);
      const std::string& old_text = old_at == AccessibleTreeIndex::npos ? std::string() : before.nodes[old_at].value;
      if (!old_text.empty()) {
        emit(change.id, kObjectEvents, "TextChanged", "delete", 0, character_count(old_text), 's', old_text.c_str());
      }
      if (!now->value.empty()) {
        emit(change.id, kObjectEvents, "TextChanged", "insert", 0, character_count(now->value), 's',
             now->value.c_str());
      }
    }
    if (change.states) {
      AccessibleNode old_node = *now;
      old_node.states = change.states_before;
      const std::vector<StateBit> was = node_states(old_node, before.window_focused);
      const std::vector<StateBit> is = node_states(*now, tree_.window_focused);
      auto holds = [](const std::vector<StateBit>& bits, State state) {
        return std::any_of(bits.begin(), bits.end(), [&](const StateBit& bit) { return bit.state == state; });
      };
      for (const StateBit& bit : was) {
        // Focus is announced below, once, from the tree's focused node.
        if (bit.state != kFocused && !holds(is, bit.state)) emit_state(change.id, bit.name, false);
      }
      for (const StateBit& bit : is) {
        if (bit.state != kFocused && !holds(was, bit.state)) emit_state(change.id, bit.name, true);
      }
    }
  }
  if (changes.window_focus_changed && new_window != 0) {
    emit_state(new_window, "active", tree_.window_focused);
    emit(new_window, kWindowEvents, tree_.window_focused ? "Activate" : "Deactivate", "", 0, 0, 's', "");
  }
  if (changes.focus_changed) {
    if (before.focused != 0 && node(before.focused) != nullptr) emit_state(before.focused, "focused", false);
    if (tree_.focused != 0 && node(tree_.focused) != nullptr) {
      emit_state(tree_.focused, "focused", true);
      emit(tree_.focused, kFocusEvents, "Focus", "", 0, 0, 'i', nullptr);
    }
  }
}

// ---- 3. method calls ----

const AccessibleNode* LinuxAccessibilityBridge::node(std::uint64_t id) const {
  const std::size_t at = index_.find(id);
  return at == AccessibleTreeIndex::npos ? nullptr : &tree_.nodes[at];
}

std::vector<std::uint64_t> LinuxAccessibilityBridge::children(std::uint64_t id) const {
  if (id == 0) return tree_.nodes.empty() ? std::vector<std::uint64_t>{} : std::vector{tree_.nodes.front().id};
  return index_.children(id);
}

std::int32_t LinuxAccessibilityBridge::child_count(std::uint64_t id) const {
  if (id == 0) return tree_.nodes.empty() ? 0 : 1;
  return static_cast<std::int32_t>(index_.children(id).size());
}

int LinuxAccessibilityBridge::append_reference(sd_bus_message* message, std::uint64_t id) const {
  const std::string path = id == 0 ? std::string(kRootPath) : node_path(id);
  return sd_bus_message_append(message, "(so)", unique_name_.c_str(), path.c_str());
}

int LinuxAccessibilityBridge::append_null_reference(sd_bus_message* message) const {
  return sd_bus_message_append(message, "(so)", unique_name_.c_str(), kNullPath);
}

AccessibleBounds LinuxAccessibilityBridge::screen_bounds(const AccessibleNode& n) const {
  return {n.bounds.x + static_cast<float>(tree_.origin_x), n.bounds.y + static_cast<float>(tree_.origin_y),
          n.bounds.width, n.bounds.height};
}

int LinuxAccessibilityBridge::on_message(sd_bus_message* message, void* self, sd_bus_error* error) {
  return static_cast<LinuxAccessibilityBridge*>(self)->handle(message, error);
}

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

int reply_empty(sd_bus_message* message) { return sd_bus_reply_method_return(message, "") < 0 ? -EIO : 1; }

int LinuxAccessibilityBridge::handle(sd_bus_message* message, sd_bus_error* error) {
  std::uint8_t type = 0;
  if (sd_bus_message_get_type(message, &type) < 0 || type != SD_BUS_MESSAGE_METHOD_CALL) return 0;
  std::uint64_t id = 0;
  if (!parse_path(sd_bus_message_get_path(message), id)) return 0;
  // Anyone but the registry asking means an assistive technology is there; the frame loop starts
  // publishing trees from then on.
  const char* sender = sd_bus_message_get_sender(message);
  // The registry numbering the application (Set Application.Id) may come before its answer to the
  // embedding, and so before its name is known.
  const bool numbering = sd_bus_message_is_method_call(message, kProperties, "Set") > 0;
  if (!active_ && !numbering && sender != nullptr && registry_name_ != sender) {
    active_ = true;
    if (wake_) wake_();
  }
  // A client may ask before the first tree has come: give it the latest one.
  take_published_tree();
  const char* interface = sd_bus_message_get_interface(message);
  const char* member = sd_bus_message_get_member(message);
  if (interface == nullptr || member == nullptr) return 0;
  if (std::strcmp(interface, kProperties) == 0) return handle_properties(message, id, member, error);
  if (id == 0) return handle_root(message, interface, member, error);
  const AccessibleNode* found = node(id);
  if (found == nullptr) {
    return sd_bus_error_setf(error, SD_BUS_ERROR_UNKNOWN_OBJECT, "the control %s is no longer shown",
                             sd_bus_message_get_path(message));
  }
  return handle_node(message, *found, interface, member, error);
}

int LinuxAccessibilityBridge::handle_root(sd_bus_message* message, const char* interface, const char* member,
                                          sd_bus_error* error) {
  const std::string_view in(interface);
  const std::string_view m(member);
  if (in == kAccessible) {
    if (m == "GetRole") return reply_with(message, "u", kApplicationRole.code);
    if (m == "GetRoleName" || m == "GetLocalizedRoleName") return reply_with(message, "s", kApplicationRole.name);
    if (m == "GetState") return reply_with(message, "au", 2, 0u, 0u);
    if (m == "GetInterfaces") return reply_with(message, "as", 2, kAccessible, kApplication);
    if (m == "GetIndexInParent") return reply_with(message, "i", -1);
    if (m == "GetAttributes") return reply_with(message, "a{ss}", 1, "toolkit", "Tolvane");
    if (m == "GetRelationSet") return reply_with(message, "a(ua(so))", 0);
    if (m == "GetApplication") return reply_with(message, "(so)", unique_name_.c_str(), kRootPath);
    if (m == "GetChildren" || m == "GetChildAtIndex") {
      std::int32_t at = 0;
      if (m == "GetChildAtIndex" && sd_bus_message_read(message, "i", &at) < 0) return -EINVAL;
      sd_bus_message* raw = nullptr;
      int rc = sd_bus_message_new_method_return(message, &raw);
      const BusMessage reply(raw);
      const std::vector<std::uint64_t> kids = children(0);
      if (m == "GetChildren") {
        if (rc >= 0) rc = sd_bus_message_open_container(raw, 'a', "(so)");
        for (const std::uint64_t kid : kids) {
          if (rc >= 0) rc = append_reference(raw, kid);
        }
        if (rc >= 0) rc = sd_bus_message_close_container(raw);
      } else if (rc >= 0) {
        rc = at >= 0 && static_cast<std::size_t>(at) < kids.size()
                 ? append_reference(raw, kids[static_cast<std::size_t>(at)])
                 : append_null_reference(raw);
      }
      if (rc >= 0) rc = sd_bus_send(nullptr, raw, nullptr);
      return rc < 0 ? rc : 1;
    }
  }
  if (in == kApplication) {
    if (m == "GetLocale") return reply_with(message, "s", "");
    if (m == "GetApplicationBusAddress") return reply_with(message, "s", "");
    if (m == "RegisterEventListener" || m == "DeregisterEventListener") return reply_empty(message);
  }
  return sd_bus_error_setf(error, SD_BUS_ERROR_UNKNOWN_METHOD, "no method %s.%s on the application", interface, member);
}

int LinuxAccessibilityBridge::handle_node(sd_bus_message* message, const AccessibleNode& n, const char* interface,
                                          const char* member, sd_bus_error* error) {
  const std::string_view in(interface);
  const std::string_view m(member);
  const std::vector<const char*> interfaces = node_interfaces(n);
  const bool served = std::any_of(interfaces.begin(), interfaces.end(), [&](const char* i) { return in == i; });
  if (!served) return sd_bus_error_setf(error, SD_BUS_ERROR_UNKNOWN_INTERFACE, "no interface %s here", interface);

  if (in == kAccessible) {
    if (m == "GetRole") return reply_with(message, "u", role_code(n.role).code);
    if (m == "GetRoleName" || m == "GetLocalizedRoleName") return reply_with(message, "s", role_code(n.role).name);
    if (m == "GetIndexInParent") {
      return reply_with(message, "i", n.id == tree_.nodes.front().id ? 0 : index_.index_in_parent(n.id));
    }
    if (m == "GetAttributes") return reply_with(message, "a{ss}", 0);
    if (m == "GetRelationSet") return reply_with(message, "a(ua(so))", 0);
    if (m == "GetApplication") return reply_with(message, "(so)", unique_name_.c_str(), kRootPath);
    sd_bus_message* raw = nullptr;
    int rc = sd_bus_message_new_method_return(message, &raw);
    const BusMessage reply(raw);
    if (m == "GetState") {
      std::uint32_t words[2] = {0, 0};
      for (const StateBit& bit : node_states(n, tree_.window_focused)) words[bit.state / 32] |= 1u << (bit.state % 32);
      if (rc >= 0) rc = sd_bus_message_append(raw, "au", 2, words[0], words[1]);
    } else if (m == "GetInterfaces") {
      if (rc >= 0) rc = sd_bus_message_open_container(raw, 'a', "s");
      for (const char* i : interfaces) {
        if (rc >= 0) rc = sd_bus_message_append(raw, "s", i);
      }
      if (rc >= 0) rc = sd_bus_message_close_container(raw);
    } else if (m == "GetChildren") {
      if (rc >= 0) rc = sd_bus_message_open_container(raw, 'a', "(so)");
      for (const std::uint64_t kid : index_.children(n.id)) {
        if (rc >= 0) rc = append_reference(raw, kid);
      }
      if (rc >= 0) rc = sd_bus_message_close_container(raw);
    } else if (m == "GetChildAtIndex") {
      std::int32_t at = 0;
      if (sd_bus_message_read(message, "i", &at) < 0) return -EINVAL;
      const std::vector<std::uint64_t>& kids = index_.children(n.id);
      if (rc >= 0) {
        rc = at >= 0 && static_cast<std::size_t>(at) < kids.size()
                 ? append_reference(raw, kids[static_cast<std::size_t>(at)])
                 : append_null_reference(raw);
      }
    } else {
      return sd_bus_error_setf(error, SD_BUS_ERROR_UNKNOWN_METHOD, "no method %s", member);
    }
    if (rc >= 0) rc = sd_bus_send(nullptr, raw, nullptr);
    return rc < 0 ? rc : 1;
  }

  if (in == kComponent) {
    std::uint32_t coords = 0;
    const AccessibleBounds screen = screen_bounds(n);
    // Window coordinates are the client area's; a parent's are relative to the parent's corner.
    auto place = [&](std::uint32_t type) {
      AccessibleBounds b = type == 0 ? screen : n.bounds;
      if (type == 2 && n.parent != 0) {
        if (const AccessibleNode* parent = node(n.parent)) {
          b.x -= parent->bounds.x;
          b.y -= parent->bounds.y;
        }
      }
      return b;
    };
    if (m == "GetExtents") {
      if (sd_bus_message_read(message, "u", &coords) < 0) return -EINVAL;
      const AccessibleBounds b = place(coords);
      return reply_with(message, "(iiii)", static_cast<std::int32_t>(b.x), static_cast<std::int32_t>(b.y),
                        static_cast<std::int32_t>(b.width), static_cast<std::int32_t>(b.height));
    }
    if (m == "GetPosition") {
      if (sd_bus_message_read(message, "u", &coords) < 0) return -EINVAL;
      const AccessibleBounds b = place(coords);
      return reply_with(message, "ii", static_cast<std::int32_t>(b.x), static_cast<std::int32_t>(b.y));
    }
    if (m == "GetSize") {
      return reply_with(message, "ii", static_cast<std::int32_t>(n.bounds.width),
                        static_cast<std::int32_t>(n.bounds.height));
    }
    if (m == "Contains" || m == "GetAccessibleAtPoint") {
      std::int32_t x = 0;
      std::int32_t y = 0;
      if (sd_bus_message_read(message, "iiu", &x, &y, &coords) < 0) return -EINVAL;
      auto inside = [&](const AccessibleNode& candidate) {
        AccessibleBounds b = coords == 0 ? screen_bounds(candidate) : candidate.bounds;
        if (coords == 2 && candidate.parent != 0) {
          if (const AccessibleNode* parent = node(candidate.parent)) {
            b.x -= parent->bounds.x;
            b.y -= parent->bounds.y;
          }
        }
        return static_cast<float>(x) >= b.x && static_cast<float>(y) >= b.y && static_cast<float>(x) < b.x + b.width &&
               static_cast<float>(y) < b.y + b.height;
      };
      if (m == "Contains") return reply_with(message, "b", inside(n) ? 1 : 0);
      // The deepest child under the point: walk down while a child holds it.
      const AccessibleNode* at = nullptr;
      for (const AccessibleNode* step = &n;;) {
        const AccessibleNode* next = nullptr;
        const std::vector<std::uint64_t>& kids = index_.children(step->id);
        for (auto kid = kids.rbegin(); kid != kids.rend() && next == nullptr; ++kid) {
          const AccessibleNode* candidate = node(*kid);
          if (candidate != nullptr && inside(*candidate)) next = candidate;
        }
        if (next == nullptr) break;
        at = next;
        step = next;
      }
      sd_bus_message* raw = nullptr;
      int rc = sd_bus_message_new_method_return(message, &raw);
      const BusMessage reply(raw);
      if (rc >= 0) rc = at != nullptr ? append_reference(raw, at->id) : append_null_reference(raw);
      if (rc >= 0) rc = sd_bus_send(nullptr, raw, nullptr);
      return rc < 0 ? rc : 1;
    }
    if (m == "GetLayer") return reply_with(message, "u", n.role == AccessibleRole::Window ? 7u : 3u);
    if (m == "GetMDIZOrder") return reply_with(message, "n", static_cast<std::int16_t>(0));
    if (m == "GetAlpha") return reply_with(message, "d", 1.0);
    if (m == "GrabFocus") {
      const bool can = n.states.focusable && n.states.enabled;
      if (can) request(AccessibleAction::Focus, n.id);
      return reply_with(message, "b", can ? 1 : 0);
    }
    if (m == "ScrollTo" || m == "ScrollToPoint" || m == "SetExtents" || m == "SetPosition" || m == "SetSize") {
      return reply_with(message, "b", 0);
    }
  }

  if (in == kAction) {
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
      const bool done = at == 0 && n.states.enabled;
      if (done) request(AccessibleAction::Activate, n.id);
      return reply_with(message, "b", done ? 1 : 0);
    }
  }

  if (in == kText) return handle_text(message, n, member, error);

  if (in == kEditableText) {
    const std::string& text = n.value;
    if (m == "SetTextContents") {
      const char* contents = nullptr;
      if (sd_bus_message_read(message, "s", &contents) < 0) return -EINVAL;
      request(AccessibleAction::SetValue, n.id, contents);
      return reply_with(message, "b", 1);
    }
    if (m == "InsertText") {
      std::int32_t position = 0;
      const char* inserted = nullptr;
      std::int32_t length = 0;
      if (sd_bus_message_read(message, "isi", &position, &inserted, &length) < 0) return -EINVAL;
      std::string piece = length < 0 ? std::string(inserted) : character_range(inserted, 0, length);
      request(AccessibleAction::SetValue, n.id,
              character_range(text, 0, position) + piece + character_range(text, position, -1));
      return reply_with(message, "b", 1);
    }
    if (m == "DeleteText") {
      std::int32_t start = 0;
      std::int32_t end = 0;
      if (sd_bus_message_read(message, "ii", &start, &end) < 0) return -EINVAL;
      request(AccessibleAction::SetValue, n.id, character_range(text, 0, start) + character_range(text, end, -1));
      return reply_with(message, "b", 1);
    }
    if (m == "CopyText") return reply_empty(message);
    if (m == "CutText" || m == "PasteText") return reply_with(message, "b", 0);
  }
  return sd_bus_error_setf(error, SD_BUS_ERROR_UNKNOWN_METHOD, "no method %s.%s here", interface, member);
}

int LinuxAccessibilityBridge::handle_text(sd_bus_message* message, const AccessibleNode& n, const char* member,
                                          sd_bus_error* error) {
  const std::string_view m(member);
  const std::string& text = node_text(n);
  const std::int32_t count = character_count(text);
  std::int32_t a = 0;
  std::int32_t b = 0;
  std::uint32_t kind = 0;
  const AccessibleBounds screen = screen_bounds(n);
  if (m == "GetText") {
    if (sd_bus_message_read(message, "ii", &a, &b) < 0) return -EINVAL;
    return reply_with(message, "s", character_range(text, a, b).c_str());
  }
  if (m == "GetCharacterAtOffset") {
    if (sd_bus_message_read(message, "i", &a) < 0) return -EINVAL;
    const std::string c = character_range(text, a, a + 1);
    std::int32_t code = 0;
    if (!c.empty()) {
      const auto lead = static_cast<unsigned char>(c[0]);
      const int extra = lead < 0x80 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
      code = extra == 0 ? lead : lead & (0x3F >> extra);
      for (std::size_t i = 1; i < c.size(); ++i) code = (code << 6) | (static_cast<unsigned char>(c[i]) & 0x3F);
    }
    return reply_with(message, "i", code);
  }
  if (m == "GetTextAtOffset" || m == "GetTextBeforeOffset" || m == "GetTextAfterOffset" || m == "GetStringAtOffset") {
    if (sd_bus_message_read(message, "iu", &a, &kind) < 0) return -EINVAL;
    // Characters one by one (boundary 0); any other unit is the whole text, a single line.
    std::int32_t start = 0;
    std::int32_t end = count;
    if (kind == 0) {
      const std::int32_t at = m == "GetTextBeforeOffset" ? a - 1 : m == "GetTextAfterOffset" ? a + 1 : a;
      start = std::clamp(at, 0, count);
      end = std::min(start + 1, count);
    } else if ((m == "GetTextBeforeOffset" && a <= count) || (m == "GetTextAfterOffset")) {
      start = end = m == "GetTextAfterOffset" ? count : 0;
    }
    return reply_with(message, "sii", character_range(text, start, end).c_str(), start, end);
  }
  if (m == "GetNSelections") return reply_with(message, "i", 0);
  if (m == "GetSelection") return reply_with(message, "ii", 0, 0);
  if (m == "AddSelection" || m == "RemoveSelection" || m == "SetSelection" || m == "SetCaretOffset") {
    return reply_with(message, "b", 0);
  }
  if (m == "GetDefaultAttributes" || m == "GetDefaultAttributeSet") return reply_with(message, "a{ss}", 0);
  if (m == "GetAttributes" || m == "GetAttributeRun") return reply_with(message, "a{ss}ii", 0, 0, count);
  if (m == "GetAttributeValue") return reply_with(message, "s", "");
  if (m == "GetCharacterExtents" || m == "GetRangeExtents") {
    return reply_with(message, "iiii", static_cast<std::int32_t>(screen.x), static_cast<std::int32_t>(screen.y),
                      static_cast<std::int32_t>(screen.width), static_cast<std::int32_t>(screen.height));
  }
  if (m == "GetOffsetAtPoint") return reply_with(message, "i", -1);
  return sd_bus_error_setf(error, SD_BUS_ERROR_UNKNOWN_METHOD, "no method %s on a text", member);
}

// ---- 4. properties ----

int LinuxAccessibilityBridge::append_property(sd_bus_message* reply, std::uint64_t id, std::string_view interface,
                                              std::string_view name) {
  if (id == 0) {
    if (interface == kAccessible) {
      if (name == "Name") return sd_bus_message_append(reply, "v", "s", app_name_.c_str());
      if (name == "Description" || name == "HelpText" || name == "AccessibleId" || name == "Locale") {
        return sd_bus_message_append(reply, "v", "s", "");
      }
      if (name == "ChildCount") return sd_bus_message_append(reply, "v", "i", child_count(0));
      if (name == "Parent") {
        const std::string registry = registry_name_.empty() ? kRegistryName : registry_name_;
        return sd_bus_message_append(reply, "v", "(so)", registry.c_str(), desktop_path_.c_str());
      }
    }
    if (interface == kApplication) {
      if (name == "ToolkitName") return sd_bus_message_append(reply, "v", "s", "Tolvane");
      if (name == "Version") return sd_bus_message_append(reply, "v", "s", TOLVANE_VERSION);
      if (name == "AtspiVersion") return sd_bus_message_append(reply, "v", "s", "2.1");
      if (name == "Id") return sd_bus_message_append(reply, "v", "i", app_id_);
    }
    return 0;
  }
  const AccessibleNode* n = node(id);
  if (n == nullptr) return 0;
  if (interface == kAccessible) {
    if (name == "Name") return sd_bus_message_append(reply, "v", "s", n->name.c_str());
    if (name == "Description" || name == "HelpText")
      return sd_bus_message_append(reply, "v", "s", n->description.c_str());
    if (name == "AccessibleId") return sd_bus_message_append(reply, "v", "s", std::to_string(n->id).c_str());
    if (name == "Locale") return sd_bus_message_append(reply, "v", "s", "");
    if (name == "ChildCount") return sd_bus_message_append(reply, "v", "i", child_count(id));
    if (name == "Parent") {
      int rc = sd_bus_message_open_container(reply, 'v', "(so)");
      if (rc >= 0) rc = append_reference(reply, n == &tree_.nodes.front() ? 0 : n->parent);
      if (rc >= 0) rc = sd_bus_message_close_container(reply);
      return rc < 0 ? rc : 1;
    }
  }
  if (interface == kAction && *action_name(*n) != '\0' && name == "NActions") {
    return sd_bus_message_append(reply, "v", "i", 1);
  }
  if (interface == kText && has_text(*n)) {
    if (name == "CharacterCount") return sd_bus_message_append(reply, "v", "i", character_count(node_text(*n)));
    if (name == "CaretOffset") {
      return sd_bus_message_append(reply, "v", "i", n->states.focused ? character_count(node_text(*n)) : 0);
    }
  }
  if (interface == kValue && n->role == AccessibleRole::ProgressBar) {
    if (name == "MinimumValue" || name == "MinimumIncrement") return sd_bus_message_append(reply, "v", "d", 0.0);
    if (name == "MaximumValue") return sd_bus_message_append(reply, "v", "d", 1.0);
    if (name == "CurrentValue") return sd_bus_message_append(reply, "v", "d", std::max(0.0, n->progress));
    if (name == "Text") return sd_bus_message_append(reply, "v", "s", "");
  }
  return 0;
}

int LinuxAccessibilityBridge::handle_properties(sd_bus_message* message, std::uint64_t id, const char* member,
                                                sd_bus_error* error) {
  const std::string_view m(member);
  if (id != 0 && node(id) == nullptr) {
    return sd_bus_error_setf(error, SD_BUS_ERROR_UNKNOWN_OBJECT, "the control %s is no longer shown",
                             sd_bus_message_get_path(message));
  }
  const char* interface = nullptr;
  const char* name = nullptr;
  if (m == "Get") {
    if (sd_bus_message_read(message, "ss", &interface, &name) < 0) return -EINVAL;
    sd_bus_message* raw = nullptr;
    int rc = sd_bus_message_new_method_return(message, &raw);
    const BusMessage reply(raw);
    if (rc >= 0) rc = append_property(raw, id, interface, name);
    if (rc == 0) return sd_bus_error_setf(error, SD_BUS_ERROR_UNKNOWN_PROPERTY, "no property %s.%s", interface, name);
    if (rc >= 0) rc = sd_bus_send(nullptr, raw, nullptr);
    return rc < 0 ? rc : 1;
  }
  if (m == "GetAll") {
    if (sd_bus_message_read(message, "s", &interface) < 0) return -EINVAL;
    static const char* const kNames[] = {
        "Name",         "Description",  "HelpText",         "AccessibleId", "Locale",   "ChildCount",     "Parent",
        "ToolkitName",  "Version",      "AtspiVersion",     "Id",           "NActions", "CharacterCount", "CaretOffset",
        "MinimumValue", "MaximumValue", "MinimumIncrement", "CurrentValue", "Text"};
    sd_bus_message* raw = nullptr;
    int rc = sd_bus_message_new_method_return(message, &raw);
    const BusMessage reply(raw);
    if (rc >= 0) rc = sd_bus_message_open_container(raw, 'a', "{sv}");
    for (const char* property : kNames) {
      // Probe on a scratch message so that a property this object lacks leaves no trace.
      sd_bus_message* probe_raw = nullptr;
      if (sd_bus_message_new_method_return(message, &probe_raw) < 0) break;
      const BusMessage probe(probe_raw);
      if (append_property(probe_raw, id, interface, property) <= 0) continue;
      if (rc >= 0) rc = sd_bus_message_open_container(raw, 'e', "sv");
      if (rc >= 0) rc = sd_bus_message_append(raw, "s", property);
      if (rc >= 0) rc = append_property(raw, id, interface, property);
      if (rc >= 0) rc = sd_bus_message_close_container(raw);
    }
    if (rc >= 0) rc = sd_bus_message_close_container(raw);
    if (rc >= 0) rc = sd_bus_send(nullptr, raw, nullptr);
    return rc < 0 ? rc : 1;
  }
  if (m == "Set") {
    if (sd_bus_message_read(message, "ss", &interface, &name) < 0) return -EINVAL;
    // The registry numbers the applications it embeds.
    if (id == 0 && std::string_view(interface) == kApplication && std::string_view(name) == "Id") {
      if (sd_bus_message_read(message, "v", "i", &app_id_) < 0) return -EINVAL;
      return reply_empty(message);
    }
    return sd_bus_error_setf(error, SD_BUS_ERROR_PROPERTY_READ_ONLY, "%s.%s cannot be set", interface, name);
  }
  return 0;
}

// The accessibility bus's address, from the session bus's org.a11y.Bus service.
Result<std::string> accessibility_bus_address() {
  if (const char* address = std::getenv("AT_SPI_BUS_ADDRESS"); address != nullptr && *address != '\0') {
    return std::string(address);
  }
  Result<SessionBus> session = open_session_bus(kCallTimeoutMicroseconds);
  if (!session) return make_error(session.error());
  BusError error;
  sd_bus_message* raw = nullptr;
  const int rc = sd_bus_call_method(session->get(), "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress",
                                    &error.error, &raw, "");
  const BusMessage reply(raw);
  if (rc < 0) return make_error("no accessibility bus (" + bus_error_text(error.error, rc) + ")");
  const char* address = nullptr;
  if (sd_bus_message_read(raw, "s", &address) < 0 || address == nullptr || *address == '\0') {
    return make_error("the accessibility bus gave no address");
  }
  return std::string(address);
}

Result<SessionBus> connect_to_accessibility_bus() {
  Result<std::string> address = accessibility_bus_address();
  if (!address) return make_error(address.error());
  sd_bus* raw = nullptr;
  int rc = sd_bus_new(&raw);
  if (rc < 0) return make_error(std::string("no bus connection (") + std::strerror(-rc) + ")");
  SessionBus bus(raw);
  rc = sd_bus_set_address(raw, address->c_str());
  if (rc >= 0) rc = sd_bus_set_bus_client(raw, 1);
  if (rc >= 0) rc = sd_bus_start(raw);
  if (rc < 0)
    return make_error("couldn't reach the accessibility bus at " + *address + " (" + std::strerror(-rc) + ")");
  sd_bus_set_method_call_timeout(raw, kCallTimeoutMicroseconds);
  return bus;
}

}  // namespace

std::unique_ptr<AccessibilityBridge> open_accessibility_bridge(void*, const std::string& app_name,
                                                               std::function<void()> wake) {
  Result<SessionBus> bus = connect_to_accessibility_bus();
  if (!bus) {
    log(LogLevel::Info, kLogTarget, "screen readers can't reach the window: " + bus.error());
    return std::make_unique<SilentBridge>();
  }
  const int wake_fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wake_fd < 0) return std::make_unique<SilentBridge>();
  auto bridge = std::make_unique<LinuxAccessibilityBridge>(std::move(*bus), wake_fd, app_name, std::move(wake));
  if (Result<void> started = bridge->start(); !started) {
    log(LogLevel::Warn, kLogTarget, "screen readers can't reach the window: " + started.error());
    return std::make_unique<SilentBridge>();
  }
  return bridge;
}

}  // namespace tolvane::platform
