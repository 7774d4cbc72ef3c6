#include "ui/toolkit/accessible_tree.h"

#include <unordered_map>
#include <vector>

namespace tolvane::ui {

namespace {

using platform::AccessibleNode;
using platform::AccessibleRole;

constexpr std::uint64_t kFnvOffset = 1469598103934665603ull;
constexpr std::uint64_t kFnvPrime = 1099511628211ull;

std::uint64_t mix(std::uint64_t hash, std::string_view text) {
  for (const char c : text) hash = (hash ^ static_cast<unsigned char>(c)) * kFnvPrime;
  return (hash ^ 0xFFu) * kFnvPrime;  // a separator, so that "ab"+"c" differs from "a"+"bc"
}

std::uint64_t mix(std::uint64_t hash, std::uint64_t value) {
  for (int i = 0; i < 8; ++i) hash = (hash ^ ((value >> (8 * i)) & 0xFFu)) * kFnvPrime;
  return hash;
}

AccessibleRole tree_role(WidgetRole role) {
  switch (role) {
    case WidgetRole::Label:
      return AccessibleRole::Label;
    case WidgetRole::Button:
      return AccessibleRole::Button;
    case WidgetRole::Link:
      return AccessibleRole::Link;
    case WidgetRole::SelectableItem:
      return AccessibleRole::ListItem;
    case WidgetRole::Image:
      return AccessibleRole::Image;
    case WidgetRole::TextField:
      return AccessibleRole::TextField;
    case WidgetRole::CheckBox:
      return AccessibleRole::CheckBox;
    case WidgetRole::ProgressBar:
      return AccessibleRole::ProgressBar;
    case WidgetRole::MenuItem:
      return AccessibleRole::MenuItem;
    case WidgetRole::Region:
      return AccessibleRole::Region;
    case WidgetRole::Group:
      return AccessibleRole::Group;
    case WidgetRole::Dialog:
      return AccessibleRole::Dialog;
    case WidgetRole::Menu:
      return AccessibleRole::Menu;
    case WidgetRole::MenuBar:
      return AccessibleRole::MenuBar;
    case WidgetRole::Alert:
      return AccessibleRole::Alert;
    case WidgetRole::RadioButton:
      return AccessibleRole::RadioButton;
    case WidgetRole::Other:
      break;
  }
  return AccessibleRole::Label;
}

bool focusable(WidgetRole role) {
  switch (role) {
    case WidgetRole::Button:
    case WidgetRole::Link:
    case WidgetRole::SelectableItem:
    case WidgetRole::TextField:
    case WidgetRole::CheckBox:
    case WidgetRole::MenuItem:
    case WidgetRole::Menu:
    case WidgetRole::Alert:  // a toast takes focus, to be dismissed from the keyboard
    case WidgetRole::RadioButton:
      return true;
    default:
      return false;
  }
}

// What a record is to a screen reader. A menu bar's titles and a menu's submenu openers open menus
// of their own; a button in a menu is one of its items.
AccessibleRole node_role(const WidgetRecord& r, const WidgetRecord* container) {
  const WidgetRole holder = container == nullptr ? WidgetRole::Other : container->role;
  if (r.expandable && (holder == WidgetRole::MenuBar || (holder == WidgetRole::Menu && r.role == WidgetRole::Button))) {
    return AccessibleRole::Menu;
  }
  if (r.role == WidgetRole::Button && holder == WidgetRole::Menu) return AccessibleRole::MenuItem;
  return tree_role(r.role);
}

// Whether a record is left out of the tree: drawn for the eye alone, or a text or picture that
// says nothing (an object with no name is only noise to a screen reader).
bool left_out(const WidgetRecord& r) {
  if (r.decorative) return true;
  const bool unnamed = r.label.empty() && r.text.empty();
  return unnamed && (r.role == WidgetRole::Label || r.role == WidgetRole::Image || r.role == WidgetRole::Other);
}

// Each record's node id, by its place in the log: the toolkit's own id where the widget has one,
// so that a request finds the widget by it, else one made of its container's id and its own; a
// repeat of the same id within the same container counts up. A record left out of the tree takes
// its container's id, so that its own records go to that container.
std::vector<std::uint64_t> record_ids(const std::vector<WidgetRecord>& records, std::uint64_t window) {
  std::vector<std::uint64_t> ids(records.size(), 0);
  std::unordered_map<std::uint64_t, std::uint32_t> seen;
  seen.reserve(records.size());
  for (std::size_t i = 0; i < records.size(); ++i) {
    const WidgetRecord& r = records[i];
    const std::uint64_t parent = r.container >= 0 && static_cast<std::size_t>(r.container) < i
                                     ? ids[static_cast<std::size_t>(r.container)]
                                     : window;
    if (left_out(r)) {
      ids[i] = parent;
      continue;
    }
    std::uint64_t id = r.uid != 0 ? r.uid
                                  : mix(mix(parent, r.id.empty() ? std::string_view(r.label) : std::string_view(r.id)),
                                        static_cast<std::uint64_t>(r.role));
    const std::uint32_t repeat = seen[id]++;
    if (repeat > 0) id = mix(id, static_cast<std::uint64_t>(repeat));
    if (id == 0 || id == window) id = mix(id, std::string_view("again"));
    ids[i] = id;
  }
  return ids;
}

// Whether some of `rect` lies inside `view`; a rectangle with no area, where its corner does.
bool in_view(const Rect& rect, const Rect& view) {
  if (view.width() <= 0.0f || view.height() <= 0.0f) return false;
  if (rect.width() <= 0.0f || rect.height() <= 0.0f) {
    return rect.left >= view.left && rect.left <= view.right && rect.top >= view.top && rect.top <= view.bottom;
  }
  return rect.intersects(view);
}

}  // namespace

std::uint64_t accessible_window_id() { return mix(kFnvOffset, std::string_view("window")); }

platform::AccessibleTree accessible_tree(const WidgetLog& log, const AccessibleWindow& window) {
  const std::vector<WidgetRecord>& records = log.records();
  const float scale = window.pixels_per_point;
  platform::AccessibleTree tree;
  tree.nodes.reserve(records.size() + 1);
  tree.window_focused = window.focused;
  tree.origin_x = window.origin_x;
  tree.origin_y = window.origin_y;

  AccessibleNode root;
  root.id = accessible_window_id();
  root.role = AccessibleRole::Window;
  root.name = window.name;
  root.states.focused = false;
  root.bounds = {0, 0, window.rect.width() * scale, window.rect.height() * scale};
  tree.nodes.push_back(std::move(root));

  const std::vector<std::uint64_t> ids = record_ids(records, tree.nodes.front().id);
  // Where each record's node is in the tree; none for a record left out.
  constexpr std::size_t kNoNode = static_cast<std::size_t>(-1);
  std::vector<std::size_t> node_at(records.size(), kNoNode);
  for (std::size_t i = 0; i < records.size(); ++i) {
    const WidgetRecord& r = records[i];
    const std::uint64_t parent = r.container >= 0 && static_cast<std::size_t>(r.container) < i
                                     ? ids[static_cast<std::size_t>(r.container)]
                                     : tree.nodes.front().id;
    if (left_out(r)) continue;
    const std::uint64_t id = ids[i];

    AccessibleNode node;
    node.id = id;
    node.parent = parent;
    const bool contained = r.container >= 0 && static_cast<std::size_t>(r.container) < i;
    node.role = node_role(r, contained ? &records[static_cast<std::size_t>(r.container)] : nullptr);
    node.assertive = r.assertive;
    node.name = r.label.empty() ? r.text : r.label;
    node.description = r.description;
    node.value = r.value;
    node.progress = r.progress;
    node.states.enabled = r.enabled;
    node.states.focusable = focusable(r.role) && r.enabled;
    // A text field is drawn in the "focused" look while it takes typing.
    node.states.focused = r.focused || (r.role == WidgetRole::TextField && r.tone == "focused");
    node.states.selectable = node.role == AccessibleRole::ListItem && r.role == WidgetRole::SelectableItem;
    node.states.selected = r.selected;
    // A radio button is checked while its choice is the one taken.
    const bool radio = r.role == WidgetRole::RadioButton;
    node.states.checkable = r.checkable || r.role == WidgetRole::CheckBox || radio;
    node.states.checked = r.checked || (radio && r.selected);
    node.states.expandable = r.expandable;
    node.states.expanded = r.expanded;
    node.states.read_only = r.read_only;
    node.states.modal = r.modal;
    node.states.showing = in_view(r.rect, r.clip ? r.clip->intersection(window.rect) : window.rect);
    node.bounds = {(r.rect.left - window.rect.left) * scale, (r.rect.top - window.rect.top) * scale,
                   r.rect.width() * scale, r.rect.height() * scale};
    if (node.states.focused) tree.focused = id;
    node_at[i] = tree.nodes.size();
    tree.nodes.push_back(std::move(node));
    // A dialog without a name of its own is called by its first text, its title.
    if (r.role == WidgetRole::Label && !tree.nodes.back().name.empty()) {
      for (int c = r.container; c >= 0; c = records[static_cast<std::size_t>(c)].container) {
        if (records[static_cast<std::size_t>(c)].role != WidgetRole::Dialog) continue;
        if (node_at[static_cast<std::size_t>(c)] == kNoNode) break;
        AccessibleNode& holder = tree.nodes[node_at[static_cast<std::size_t>(c)]];
        if (holder.name.empty()) holder.name = tree.nodes.back().name;
        break;
      }
    }
  }
  return tree;
}

const WidgetRecord* accessible_record(const WidgetLog& log, std::uint64_t id) {
  const std::vector<WidgetRecord>& records = log.records();
  const std::vector<std::uint64_t> ids = record_ids(records, accessible_window_id());
  for (std::size_t i = 0; i < ids.size(); ++i) {
    if (ids[i] == id) return &records[i];
  }
  return nullptr;
}

}  // namespace tolvane::ui
