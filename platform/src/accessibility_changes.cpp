/*
 * Compares two accessibility trees and lists what a bridge has to tell its clients. When both
 * trees hold the same ids in the same places, the nodes are compared pair by pair; otherwise an
 * index of each tree finds the nodes that came, went or got other children. The index keeps
 * positions and not pointers, so it stays usable when its tree is moved, but not when the node
 * list is altered.
 */
#include "accessibility_changes.h"

namespace tolvane::platform {

// Builds all three maps in one pass; siblings keep the order in which the tree lists them. Nodes
// 1, 2 (parent 1) and 3 (parent 1) give children_[1] = {2, 3} and index_in_parent 1 for node 3.
AccessibleTreeIndex::AccessibleTreeIndex(const AccessibleTree& tree) {
  position_.reserve(tree.nodes.size());
  index_in_parent_.reserve(tree.nodes.size());
  for (std::size_t i = 0; i < tree.nodes.size(); ++i) {
    const AccessibleNode& node = tree.nodes[i];
    position_.emplace(node.id, i);
    if (i == 0) continue;  // the window has no parent in the tree
    std::vector<std::uint64_t>& siblings = children_[node.parent];
    // The list's size before the push is the place that this node is about to take.
    index_in_parent_.emplace(node.id, static_cast<int>(siblings.size()));
    siblings.push_back(node.id);
  }
}

std::size_t AccessibleTreeIndex::find(std::uint64_t id) const {
  const auto it = position_.find(id);
  return it == position_.end() ? npos : it->second;
}

const std::vector<std::uint64_t>& AccessibleTreeIndex::children(std::uint64_t id) const {
  // A shared empty list, so that the returned reference stays valid for an unknown id or a leaf
  // too.
  static const std::vector<std::uint64_t> none;
  const auto it = children_.find(id);
  return it == children_.end() ? none : it->second;
}

int AccessibleTreeIndex::index_in_parent(std::uint64_t id) const {
  const auto it = index_in_parent_.find(id);
  return it == index_in_parent_.end() ? -1 : it->second;
}

namespace {

// Any negative value means no progress, so -1 and -2 count as equal.
bool same_progress(double a, double b) { return a == b || (a < 0 && b < 0); }

void compare_node(const AccessibleNode& before, const AccessibleNode& after, AccessibleChanges& changes) {
  AccessibleNodeChange change;
  change.id = after.id;
  // How urgently an alert is read is part of what it is.
  change.role = before.role != after.role || before.assertive != after.assertive;
  change.name = before.name != after.name;
  change.description = before.description != after.description;
  change.value = before.value != after.value;
  change.progress = !same_progress(before.progress, after.progress);
  change.states = before.states != after.states;
  change.bounds = before.bounds != after.bounds;
  // A node without differences leaves no entry, which is what lets AccessibleChanges::empty() hold
  // for an unchanged tree.
  if (!(change.role || change.name || change.description || change.value || change.progress || change.states ||
        change.bounds)) {
    return;
  }
  change.states_before = before.states;
  change.states_after = after.states;
  changes.changed.push_back(change);
}

// Whether both trees hold the same ids under the same parents in the same order.
bool same_shape(const AccessibleTree& before, const AccessibleTree& after) {
  if (before.nodes.size() != after.nodes.size()) return false;
  for (std::size_t i = 0; i < after.nodes.size(); ++i) {
    if (before.nodes[i].id != after.nodes[i].id || before.nodes[i].parent != after.nodes[i].parent) return false;
  }
  return true;
}

}  // namespace

AccessibleChanges diff_accessible_trees(const AccessibleTree& before, const AccessibleTree& after) {
  AccessibleChanges changes;
  changes.focus_changed = before.focused != after.focused;
  changes.window_focus_changed = before.window_focused != after.window_focused;
  changes.origin_changed = before.origin_x != after.origin_x || before.origin_y != after.origin_y;

  if (same_shape(before, after)) {
    // Equal shape means that position i is the same control in both trees, so no index has to be
    // built.
    for (std::size_t i = 0; i < after.nodes.size(); ++i) compare_node(before.nodes[i], after.nodes[i], changes);
    return changes;
  }

  const AccessibleTreeIndex old_index(before);
  const AccessibleTreeIndex new_index(after);
  for (const AccessibleNode& node : before.nodes) {
    if (new_index.find(node.id) == AccessibleTreeIndex::npos) changes.removed.push_back(node.id);
  }
  for (const AccessibleNode& node : after.nodes) {
    const std::size_t old_at = old_index.find(node.id);
    if (old_at == AccessibleTreeIndex::npos) {
      changes.added.push_back(node.id);
      continue;
    }
    compare_node(before.nodes[old_at], node, changes);
    // Only nodes in both trees get here. A new subtree thus shows up in the child list of the
    // parent that was already there, while its own nodes are just `added`.
    if (old_index.children(node.id) != new_index.children(node.id)) changes.children_changed.push_back(node.id);
  }
  return changes;
}

}  // namespace tolvane::platform
