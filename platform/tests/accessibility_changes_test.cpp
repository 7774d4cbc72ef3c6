/*
 * Checks the comparison of two snapshots of a window's control tree, and the lookup of nodes by
 * id. The tests build a six-node tree, edit a copy and compare it with an unedited one, so a
 * result can hold only what the edit caused. Nodes are edited by place in the vector but reported
 * by id: in the sample the place is the id minus one, so nodes[3] is id 4. The order of siblings
 * is their order in the vector.
 */
#include "accessibility_changes.h"

#include <gtest/gtest.h>

namespace tolvane::platform {
namespace {

// Fields not passed keep their defaults. A parent of 0 marks a node without one, as for the
// window.
AccessibleNode node(std::uint64_t id, std::uint64_t parent, const char* name,
                    AccessibleRole role = AccessibleRole::Button) {
  AccessibleNode n;
  n.id = id;
  n.parent = parent;
  n.role = role;
  n.name = name;
  return n;
}

// A window (1) with a region (2) holding a card (3) with two buttons (4, 5), and a label (6).
AccessibleTree sample() {
  AccessibleTree tree;
  tree.nodes = {node(1, 0, "Tolvane", AccessibleRole::Window),
                node(2, 1, "Library", AccessibleRole::Region),
                node(3, 2, "Atlas", AccessibleRole::Group),
                node(4, 3, "Install Atlas"),
                node(5, 3, "More for Atlas"),
                node(6, 1, "Ready", AccessibleRole::Label)};
  tree.focused = 4;
  tree.window_focused = true;
  return tree;
}

TEST(AccessibilityChanges, IdenticalTreesGiveNoChanges) {
  EXPECT_TRUE(diff_accessible_trees(sample(), sample()).empty());
  EXPECT_TRUE(diff_accessible_trees(AccessibleTree{}, AccessibleTree{}).empty());
}

TEST(AccessibilityChanges, PropertyChangesNameTheNodeAndWhat) {
  // Pairs one edit with the flag it must raise; the member pointer lets one loop read a different
  // flag per case.
  struct Case {
    const char* what;
    void (*edit)(AccessibleNode&);
    bool AccessibleNodeChange::*flag;
  };
  const Case cases[] = {
      {"name", [](AccessibleNode& n) { n.name = "Open Atlas"; }, &AccessibleNodeChange::name},
      {"description", [](AccessibleNode& n) { n.description = "Installs it"; }, &AccessibleNodeChange::description},
      {"value", [](AccessibleNode& n) { n.value = "abc"; }, &AccessibleNodeChange::value},
      {"progress", [](AccessibleNode& n) { n.progress = 0.5; }, &AccessibleNodeChange::progress},
      {"states", [](AccessibleNode& n) { n.states.enabled = false; }, &AccessibleNodeChange::states},
      {"bounds", [](AccessibleNode& n) { n.bounds.x = 10; }, &AccessibleNodeChange::bounds},
      {"role", [](AccessibleNode& n) { n.role = AccessibleRole::Link; }, &AccessibleNodeChange::role},
  };
  for (const Case& c : cases) {
    AccessibleTree after = sample();
    c.edit(after.nodes[3]);
    const AccessibleChanges changes = diff_accessible_trees(sample(), after);
    ASSERT_EQ(changes.changed.size(), 1u) << c.what;
    const AccessibleNodeChange& change = changes.changed[0];
    EXPECT_EQ(change.id, 4u) << c.what;
    EXPECT_TRUE(change.*c.flag) << c.what;
    // Each bool adds 0 or 1, so a sum of 1 together with the flag checked above means that no
    // other flag is set.
    const int flags =
        change.role + change.name + change.description + change.value + change.progress + change.states + change.bounds;
    EXPECT_EQ(flags, 1) << c.what << ": only what changed";
    EXPECT_TRUE(changes.added.empty() && changes.removed.empty() && changes.children_changed.empty()) << c.what;
    EXPECT_FALSE(changes.focus_changed) << c.what;
  }
}

TEST(AccessibilityChanges, StateChangeCarriesBothStates) {
  AccessibleTree after = sample();
  after.nodes[3].states.checked = true;
  const AccessibleChanges changes = diff_accessible_trees(sample(), after);
  ASSERT_EQ(changes.changed.size(), 1u);
  EXPECT_FALSE(changes.changed[0].states_before.checked);
  EXPECT_TRUE(changes.changed[0].states_after.checked);
}

TEST(AccessibilityChanges, NoProgressIsOneValueHoweverSpelled) {
  AccessibleTree before = sample();
  AccessibleTree after = sample();
  before.nodes[3].progress = -1;
  // Both -1 and -2 stand for no progress, so the diff must not compare them as plain numbers.
  after.nodes[3].progress = -2;
  EXPECT_TRUE(diff_accessible_trees(before, after).empty());
}

TEST(AccessibilityChanges, FocusWindowFocusAndOrigin) {
  AccessibleTree after = sample();
  after.focused = 5;
  EXPECT_TRUE(diff_accessible_trees(sample(), after).focus_changed);
  after = sample();
  // No node has id 0, so here the focus leaves the tree's nodes altogether.
  after.focused = 0;
  EXPECT_TRUE(diff_accessible_trees(sample(), after).focus_changed);
  after = sample();
  after.window_focused = false;
  EXPECT_TRUE(diff_accessible_trees(sample(), after).window_focus_changed);
  after = sample();
  after.origin_y = 30;
  const AccessibleChanges moved = diff_accessible_trees(sample(), after);
  EXPECT_TRUE(moved.origin_changed);
  EXPECT_TRUE(moved.changed.empty()) << "bounds are relative to the client area";
}

TEST(AccessibilityChanges, AddedAndRemovedSubtrees) {
  AccessibleTree after = sample();
  // The card goes with its buttons; another card comes with one button.
  after.nodes.erase(after.nodes.begin() + 2, after.nodes.begin() + 5);
  // After the erase the ids are 1, 2, 6; inserting at place 2 gives 1, 2, 7, 8, 6, with each
  // parent ahead of its children.
  after.nodes.insert(after.nodes.begin() + 2,
                     {node(7, 2, "Birch", AccessibleRole::Group), node(8, 7, "Install Birch")});
  after.focused = 8;
  const AccessibleChanges changes = diff_accessible_trees(sample(), after);
  EXPECT_EQ(changes.removed, (std::vector<std::uint64_t>{3, 4, 5}));
  EXPECT_EQ(changes.added, (std::vector<std::uint64_t>{7, 8}));
  // Only the surviving parent is listed: cards 3 and 7 are reported as removed and added, so their
  // own lists of buttons aren't.
  EXPECT_EQ(changes.children_changed, (std::vector<std::uint64_t>{2}));
  EXPECT_TRUE(changes.changed.empty());
  EXPECT_TRUE(changes.focus_changed);
}

TEST(AccessibilityChanges, ReorderAndReparentChangeTheParentsOnly) {
  AccessibleTree after = sample();
  std::swap(after.nodes[3], after.nodes[4]);  // the card's buttons swap places
  AccessibleChanges changes = diff_accessible_trees(sample(), after);
  // Card 3 goes from 4, 5 to 5, 4: the same ids, so the order alone counts as a change.
  EXPECT_EQ(changes.children_changed, (std::vector<std::uint64_t>{3}));
  EXPECT_TRUE(changes.added.empty() && changes.removed.empty() && changes.changed.empty());

  after = sample();
  after.nodes[5].parent = 2;  // the label moves from the window into the region
  changes = diff_accessible_trees(sample(), after);
  // The window's children go from 2, 6 to 2 and the region's from 3 to 3, 6, so both parents are
  // reported.
  EXPECT_EQ(changes.children_changed, (std::vector<std::uint64_t>{1, 2}));
  EXPECT_TRUE(changes.added.empty() && changes.removed.empty());
}

TEST(AccessibilityChanges, IndexFindsNodesChildrenAndPlaces) {
  const AccessibleTree tree = sample();
  const AccessibleTreeIndex index(tree);
  // The result is a place in the vector, here 4 for id 5; an unknown id gives npos.
  EXPECT_EQ(index.find(5), 4u);
  EXPECT_EQ(index.find(99), AccessibleTreeIndex::npos);
  EXPECT_EQ(index.children(1), (std::vector<std::uint64_t>{2, 6}));
  EXPECT_EQ(index.children(3), (std::vector<std::uint64_t>{4, 5}));
  EXPECT_TRUE(index.children(4).empty());
  EXPECT_TRUE(index.children(99).empty());
  // Counted among siblings: 6 is the window's second child, though its place in the vector is 5.
  EXPECT_EQ(index.index_in_parent(6), 1);
  EXPECT_EQ(index.index_in_parent(5), 1);
  EXPECT_EQ(index.index_in_parent(1), -1) << "the window has no parent in the tree";
}

}  // namespace
}  // namespace tolvane::platform
