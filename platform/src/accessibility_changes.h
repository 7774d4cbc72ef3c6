#pragma once
// What differs between two published accessibility trees, as the events a bridge raises for it,
// and an index of a tree by id and by parent. Pure: no operating system, shared by both bridges.

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/accessibility.h"

namespace tolvane::platform {

// A tree's nodes by id, and each node's children in order.
class AccessibleTreeIndex {
 public:
  AccessibleTreeIndex() = default;
  explicit AccessibleTreeIndex(const AccessibleTree& tree);

  // The node's position in the tree's nodes, or npos.
  std::size_t find(std::uint64_t id) const;
  // The ids of the node's children in order; empty for an unknown id.
  const std::vector<std::uint64_t>& children(std::uint64_t id) const;
  // The node's place among its parent's children, or -1.
  int index_in_parent(std::uint64_t id) const;

  static constexpr std::size_t npos = static_cast<std::size_t>(-1);

 private:
  std::unordered_map<std::uint64_t, std::size_t> position_;
  std::unordered_map<std::uint64_t, std::vector<std::uint64_t>> children_;
  std::unordered_map<std::uint64_t, int> index_in_parent_;
};

// What changed on a node that is in both trees.
struct AccessibleNodeChange {
  std::uint64_t id = 0;
  bool role = false;
  bool name = false;
  bool description = false;
  bool value = false;     // the text value
  bool progress = false;  // the progress value
  bool states = false;
  bool bounds = false;
  AccessibleStates states_before;  // meaningful where `states`
  AccessibleStates states_after;

  friend bool operator==(const AccessibleNodeChange&, const AccessibleNodeChange&) = default;
};

struct AccessibleChanges {
  std::vector<std::uint64_t> added;    // in the new tree only, parent first
  std::vector<std::uint64_t> removed;  // in the old tree only, in its order
  // Nodes in both trees whose ordered list of children differs, in the new tree's order.
  std::vector<std::uint64_t> children_changed;
  std::vector<AccessibleNodeChange> changed;  // in the new tree's order
  bool focus_changed = false;                 // the focused node differs (ids, or focus gained or lost)
  bool window_focus_changed = false;
  bool origin_changed = false;

  bool empty() const {
    return added.empty() && removed.empty() && children_changed.empty() && changed.empty() && !focus_changed &&
           !window_focus_changed && !origin_changed;
  }
};

// The changes that turn `before` into `after`. Cheap where the trees list the same ids in the same
// order, the usual case between two frames.
AccessibleChanges diff_accessible_trees(const AccessibleTree& before, const AccessibleTree& after);

}  // namespace tolvane::platform
