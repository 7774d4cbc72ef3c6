// AT-SPI's numbers and names for the window's controls, and the tree the interface handlers answer
// from.

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "accessibility_linux.h"

namespace tolvane::platform {

namespace {

// Byte offsets of the code points of UTF-8 `text`, with text.size() last: AT-SPI counts text in
// characters. A stray continuation byte counts as a character of its own.
std::vector<std::size_t> character_starts(std::string_view text) {
  // A byte opens a new character unless it is a continuation byte (top bits 10) within three bytes
  // of the last start. The bytes C3 A9 21 give the starts 0 and 2, then the closing 3. The empty()
  // test comes before starts.back(), which must not be called on an empty vector.
  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 || starts.empty() || i - starts.back() >= 4) {
      starts.push_back(i);
    }
  }
  // The closing offset lets a character's end be read as the next entry, even for the last one. It
  // also keeps the vector from being empty, so callers can take size() - 1 as the count, 0 for
  // empty text.
  starts.push_back(text.size());
  return starts;
}

}  // namespace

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
    case AccessibleRole::RadioButton:
      return {44, "radio button"};
  }
  // Reached only by a value no case names. The switch has no default, so compilers that warn on
  // unhandled enumerators can point out a role added without a code.
  return {29, "label"};
}

std::vector<StateBit> node_states(const AccessibleNode& node, bool window_focused) {
  const AccessibleStates& s = node.states;
  std::vector<StateBit> states = {{kVisible, "visible"}};
  // Scrolled out of its area, it is still there to be read, but not on screen.
  if (s.showing) states.push_back({kShowing, "showing"});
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
  // An expandable node carries exactly one of expanded and collapsed; any other node carries
  // neither, whatever its expanded flag says.
  if (s.expandable) {
    states.push_back({kExpandable, "expandable"});
    states.push_back(s.expanded ? StateBit{kExpanded, "expanded"} : StateBit{kCollapsed, "collapsed"});
  }
  if (s.read_only) states.push_back({kReadOnly, "read-only"});
  if (s.modal) states.push_back({kModal, "modal"});
  if (node.role == AccessibleRole::TextField) {
    states.push_back({kSingleLine, "single-line"});
    // The same condition as editable(), which decides whether the node offers EditableText. Change
    // both together, or the state and the interface list disagree.
    if (!s.read_only && s.enabled) states.push_back({kEditable, "editable"});
  }
  if (node.role == AccessibleRole::Window && window_focused) states.push_back({kActive, "active"});
  return states;
}

// Gives a string literal, never null, so callers test the first character for "no action". The
// role is matched first: an expandable Button still answers "click", and a Menu answers expand or
// collapse even when its expandable flag is unset.
const char* action_name(const AccessibleNode& node) {
  switch (node.role) {
    case AccessibleRole::Button:
    case AccessibleRole::Link:
    case AccessibleRole::MenuItem:
    case AccessibleRole::ListItem:
    case AccessibleRole::RadioButton:
    case AccessibleRole::Alert:  // a click dismisses a toast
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
// The reference points into the node, so it lasts only as long as the node does.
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

// Turns character positions into byte offsets through character_starts. For "naïve" the starts are
// 0, 1, 2, 4, 5, 6, so the range [2, 4) takes bytes 2 to 5, "ïv".
std::string character_range(std::string_view text, std::int32_t start, std::int32_t end) {
  const std::vector<std::size_t> starts = character_starts(text);
  const auto count = static_cast<std::int32_t>(starts.size() - 1);
  if (end < 0 || end > count) end = count;
  start = std::clamp(start, 0, count);
  // Besides answering empty and reversed ranges, this keeps the unsigned length below from
  // wrapping round.
  if (end <= start) return {};
  return std::string(text.substr(starts[static_cast<std::size_t>(start)],
                                 starts[static_cast<std::size_t>(end)] - starts[static_cast<std::size_t>(start)]));
}

std::int32_t character_count(std::string_view text) {
  return static_cast<std::int32_t>(character_starts(text).size() - 1);
}

std::string node_path(std::uint64_t id) { return std::string(kPathPrefix) + "/" + std::to_string(id); }

// Leaves id untouched when it returns false. A null path is read as empty text and matches
// nothing.
bool parse_path(const char* path, std::uint64_t& id) {
  const std::string_view text(path == nullptr ? "" : path);
  if (text == kRootPath) {
    id = 0;
    return true;
  }
  const std::string prefix = std::string(kPathPrefix) + "/";
  // A path equal to the bare prefix is refused too, so at least one digit is left to read.
  if (text.size() <= prefix.size() || text.substr(0, prefix.size()) != prefix) return false;
  const std::string_view digits = text.substr(prefix.size());
  std::uint64_t value = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return false;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // Tests before multiplying, since unsigned overflow would wrap silently to another id. With
    // value 1844674407370955161, a final 5 gives exactly UINT64_MAX and passes, while a final 6 is
    // refused.
    if (value > (UINT64_MAX - digit) / 10) return false;  // past 64 bits
    value = value * 10 + digit;
  }
  // 0 stands for the application's root, which is reached only through kRootPath, so a numeric
  // zero is not a second name for it.
  if (value == 0) return false;
  id = value;
  return true;
}

// The index gives a position in tree_.nodes, so index_ must be built from the tree now in tree_.
// The pointer is into that vector and must not be kept once the tree is replaced.
const AccessibleNode* AtspiObjects::node(std::uint64_t id) const {
  const std::size_t at = index_.find(id);
  return at == AccessibleTreeIndex::npos ? nullptr : &tree_.nodes[at];
}

std::vector<std::uint64_t> AtspiObjects::children(std::uint64_t id) const {
  // The root is not in the tree itself; its one child is the first node, so the window must come
  // first in tree_.nodes.
  if (id == 0) return tree_.nodes.empty() ? std::vector<std::uint64_t>{} : std::vector{tree_.nodes.front().id};
  return index_.children(id);
}

std::int32_t AtspiObjects::child_count(std::uint64_t id) const {
  // Must agree with children(), which gives one id or none for the root.
  if (id == 0) return tree_.nodes.empty() ? 0 : 1;
  return static_cast<std::int32_t>(index_.children(id).size());
}

int AtspiObjects::append_reference(sd_bus_message* message, std::uint64_t id) const {
  const std::string path = id == 0 ? std::string(kRootPath) : node_path(id);
  // The "(so)" signature is a struct of bus name and object path, the form AT-SPI uses to refer to
  // an object.
  return sd_bus_message_append(message, "(so)", unique_name_.c_str(), path.c_str());
}

int AtspiObjects::append_null_reference(sd_bus_message* message) const {
  return sd_bus_message_append(message, "(so)", unique_name_.c_str(), kNullPath);
}

// Shifts the node's position by the tree's origin and leaves its size alone: x 10 with origin_x
// 200 gives 210.
AccessibleBounds AtspiObjects::screen_bounds(const AccessibleNode& n) const {
  return {n.bounds.x + static_cast<float>(tree_.origin_x), n.bounds.y + static_cast<float>(tree_.origin_y),
          n.bounds.width, n.bounds.height};
}

// Turns any success into 1, the handlers' sign for an answered call, and any failure into -EIO,
// whatever code sd-bus gave.
int reply_empty(sd_bus_message* message) { return sd_bus_reply_method_return(message, "") < 0 ? -EIO : 1; }

}  // namespace tolvane::platform
