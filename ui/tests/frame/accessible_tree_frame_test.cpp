// The accessibility tree built from a widget log (plain records here; through the real views below).

#include "ui/toolkit/accessible_tree.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "headless_frame.h"

namespace tolvane::ui {
namespace {

using platform::AccessibleNode;
using platform::AccessibleRole;

WidgetRecord widget(std::string id, WidgetRole role, std::string text, Rect rect = {}) {
  WidgetRecord r;
  r.id = std::move(id);
  r.role = role;
  r.text = text;
  r.label = std::move(text);
  r.rect = rect;
  return r;
}

// A library region with two cards of the same buttons, then a search field and a status line.
WidgetLog library_log(bool with_birch = true) {
  WidgetLog log;
  log.open_container(widget("library", WidgetRole::Region, "Library"));
  for (const char* name : {"Atlas", "Birch"}) {
    if (!with_birch && std::string(name) == "Birch") continue;
    log.open_container(widget("card", WidgetRole::Group, name, {10, 60, 210, 260}));
    log.add(widget("install", WidgetRole::Button, "Install", {20, 200, 100, 230}));
    WidgetRecord more = widget("card-menu-button", WidgetRole::Button, "\xe2\x80\xa6", {110, 200, 140, 230});
    more.label = std::string("More actions for ") + name;
    log.add(more);
    log.close_container(Rect{10, 60, 210, 260});
  }
  log.close_container();
  WidgetRecord search = widget("search", WidgetRole::TextField, "Search apps…", {300, 10, 500, 40});
  search.value = "atl";
  search.tone = "focused";
  log.add(search);
  log.add(widget("status", WidgetRole::Label, "3 apps"));
  return log;
}

AccessibleWindow window() {
  AccessibleWindow w;
  w.name = "Tolvane";
  w.rect = {0, 0, 800, 600};
  w.pixels_per_point = 2.0f;
  w.origin_x = 40;
  w.origin_y = 30;
  w.focused = true;
  return w;
}

const AccessibleNode* named(const platform::AccessibleTree& tree, std::string_view name, std::uint64_t parent = 0) {
  for (const AccessibleNode& n : tree.nodes) {
    if (n.name == name && (parent == 0 || n.parent == parent)) return &n;
  }
  return nullptr;
}

TEST(AccessibleTree, ContainersHoldTheirControlsWithRolesStatesAndPixels) {
  const platform::AccessibleTree tree = accessible_tree(library_log(), window());
  ASSERT_EQ(tree.nodes.size(), 1u + 1 + 2 * 3 + 2);
  const AccessibleNode& root = tree.nodes.front();
  EXPECT_EQ(root.role, AccessibleRole::Window);
  EXPECT_EQ(root.name, "Tolvane");
  EXPECT_EQ(root.parent, 0u);
  EXPECT_EQ(root.bounds, (platform::AccessibleBounds{0, 0, 1600, 1200}));
  EXPECT_TRUE(tree.window_focused);
  EXPECT_EQ(tree.origin_x, 40);

  const AccessibleNode* library = named(tree, "Library");
  ASSERT_NE(library, nullptr);
  EXPECT_EQ(library->role, AccessibleRole::Region);
  EXPECT_EQ(library->parent, root.id);
  EXPECT_EQ(library->bounds, (platform::AccessibleBounds{20, 120, 400, 400})) << "it spans its cards";
  const AccessibleNode* atlas = named(tree, "Atlas", library->id);
  const AccessibleNode* birch = named(tree, "Birch", library->id);
  ASSERT_TRUE(atlas != nullptr && birch != nullptr);
  EXPECT_EQ(atlas->role, AccessibleRole::Group);
  const AccessibleNode* install_atlas = named(tree, "Install", atlas->id);
  const AccessibleNode* install_birch = named(tree, "Install", birch->id);
  ASSERT_TRUE(install_atlas != nullptr && install_birch != nullptr) << "each card holds its own button";
  EXPECT_NE(install_atlas->id, install_birch->id);
  EXPECT_EQ(install_atlas->role, AccessibleRole::Button);
  EXPECT_TRUE(install_atlas->states.focusable);
  EXPECT_EQ(install_atlas->bounds, (platform::AccessibleBounds{40, 400, 160, 60}));
  EXPECT_NE(named(tree, "More actions for Birch", birch->id), nullptr) << "the label, not the shown text";

  const AccessibleNode* search = named(tree, "Search apps…");
  ASSERT_NE(search, nullptr);
  EXPECT_EQ(search->role, AccessibleRole::TextField);
  EXPECT_EQ(search->value, "atl");
  EXPECT_TRUE(search->states.focused);
  EXPECT_EQ(tree.focused, search->id);
  EXPECT_EQ(search->parent, root.id);
}

TEST(AccessibleTree, IdsStayAcrossFramesAndWhenOtherControlsComeAndGo) {
  const platform::AccessibleTree first = accessible_tree(library_log(), window());
  const platform::AccessibleTree again = accessible_tree(library_log(), window());
  EXPECT_EQ(first, again) << "the same frame gives the same tree";

  std::set<std::uint64_t> ids;
  for (const AccessibleNode& n : first.nodes) {
    EXPECT_NE(n.id, 0u);
    ids.insert(n.id);
  }
  EXPECT_EQ(ids.size(), first.nodes.size()) << "every node has an id of its own";

  // Without the second card the first card and the search field keep their ids.
  const platform::AccessibleTree fewer = accessible_tree(library_log(false), window());
  EXPECT_EQ(named(fewer, "Atlas")->id, named(first, "Atlas")->id);
  EXPECT_EQ(named(fewer, "Search apps…")->id, named(first, "Search apps…")->id);
  EXPECT_EQ(named(fewer, "Install", named(fewer, "Atlas")->id)->id,
            named(first, "Install", named(first, "Atlas")->id)->id);
}

TEST(AccessibleTree, MenusDialogsAndStates) {
  WidgetLog log;
  WidgetRecord opener = widget("more", WidgetRole::Button, "More actions for Atlas");
  opener.expandable = true;
  opener.expanded = true;
  log.add(opener);
  log.open_container(widget("popup", WidgetRole::Menu, "More actions for Atlas"));
  log.add(widget("hide", WidgetRole::Button, "Hide"));
  WidgetRecord check = widget("beta", WidgetRole::CheckBox, "Beta releases");
  check.checked = true;
  log.add(check);
  log.close_container();
  WidgetRecord dialog = widget("confirm", WidgetRole::Dialog, "");
  dialog.label.clear();
  dialog.modal = true;
  log.open_container(dialog);
  log.add(widget("title", WidgetRole::Label, "Remove Atlas?"));
  WidgetRecord remove = widget("remove", WidgetRole::Button, "Remove");
  remove.enabled = false;
  log.add(remove);
  WidgetRecord progress = widget("progress", WidgetRole::ProgressBar, "Removing");
  progress.progress = 0.5f;
  log.add(progress);
  log.close_container();

  const platform::AccessibleTree tree = accessible_tree(log, window());
  const AccessibleNode* more = named(tree, "More actions for Atlas");
  ASSERT_NE(more, nullptr);
  EXPECT_TRUE(more->states.expandable && more->states.expanded);
  const AccessibleNode* menu = nullptr;
  for (const AccessibleNode& n : tree.nodes) {
    if (n.role == AccessibleRole::Menu) menu = &n;
  }
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(named(tree, "Hide")->role, AccessibleRole::MenuItem) << "a button in a menu is its item";
  EXPECT_EQ(named(tree, "Hide")->parent, menu->id);
  EXPECT_EQ(named(tree, "Beta releases")->role, AccessibleRole::CheckBox);
  EXPECT_TRUE(named(tree, "Beta releases")->states.checkable);
  EXPECT_TRUE(named(tree, "Beta releases")->states.checked);

  const AccessibleNode* confirm = named(tree, "Remove Atlas?", 0);
  ASSERT_NE(confirm, nullptr);
  const AccessibleNode* holder = nullptr;
  for (const AccessibleNode& n : tree.nodes) {
    if (n.role == AccessibleRole::Dialog) holder = &n;
  }
  ASSERT_NE(holder, nullptr);
  EXPECT_EQ(holder->name, "Remove Atlas?") << "an unnamed dialog takes its title";
  EXPECT_TRUE(holder->states.modal);
  EXPECT_FALSE(named(tree, "Remove")->states.enabled);
  EXPECT_FALSE(named(tree, "Remove")->states.focusable) << "a disabled button takes no focus";
  EXPECT_FLOAT_EQ(static_cast<float>(named(tree, "Removing")->progress), 0.5f);
  EXPECT_EQ(named(tree, "Removing")->role, AccessibleRole::ProgressBar);
  EXPECT_EQ(tree.focused, 0u) << "nothing holds the keyboard";
}

TEST(AccessibleTree, WhatItsAreaOrTheWindowCutsOffIsNotShowing) {
  // A scroll area's view from y 100 to 300 in an 800 × 600 window.
  const Rect view{0, 100, 800, 300};
  struct Case {
    const char* name;
    Rect rect;
    std::optional<Rect> clip;
    bool showing;
  };
  const Case cases[] = {
      {"inside", {10, 120, 100, 150}, view, true},
      {"half out at the bottom", {10, 290, 100, 320}, view, true},
      {"just below", {10, 300, 100, 330}, view, false},
      {"far below", {10, 1790, 100, 1820}, view, false},
      {"above", {10, 40, 100, 99}, view, false},
      {"no size, on the edge", {10, 300, 10, 300}, view, true},
      {"no size, outside", {10, 301, 10, 301}, view, false},
      {"no area, below the window", {10, 700, 100, 730}, std::nullopt, false},
      {"no area, in the window", {10, 500, 100, 530}, std::nullopt, true},
      {"a view past the window's edge", {10, 650, 100, 680}, Rect{0, 0, 800, 2000}, false},
  };
  WidgetLog log;
  for (const Case& c : cases) {
    WidgetRecord r = widget(c.name, WidgetRole::Button, c.name, c.rect);
    r.clip = c.clip;
    log.add(std::move(r));
  }
  const platform::AccessibleTree tree = accessible_tree(log, window());
  EXPECT_TRUE(tree.nodes.front().states.showing);
  for (const Case& c : cases) {
    const AccessibleNode* n = named(tree, c.name);
    ASSERT_NE(n, nullptr) << c.name;
    EXPECT_EQ(n->states.showing, c.showing) << c.name;
  }
}

TEST(AccessibleTree, ANodeLeadsBackToItsRecord) {
  const WidgetLog log = library_log();
  const platform::AccessibleTree tree = accessible_tree(log, window());
  // The second card's Install: a repeated id inside a container whose id the tree made up.
  const AccessibleNode* birch = named(tree, "Birch");
  ASSERT_NE(birch, nullptr);
  const AccessibleNode* install = named(tree, "Install", birch->id);
  ASSERT_NE(install, nullptr);
  const WidgetRecord* record = accessible_record(log, install->id);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(log.records()[static_cast<std::size_t>(record->container)].label, "Birch");
  EXPECT_EQ(accessible_record(log, birch->id)->label, "Birch");
  EXPECT_EQ(accessible_record(log, accessible_window_id()), nullptr) << "the window is no record";
  EXPECT_EQ(accessible_record(log, 12345), nullptr);
}

// Forty rows in a scroll area that shows a few: the tree holds them all, those out of view not
// showing, and a request to bring the last into view scrolls it (and its area's window) there.
TEST(AccessibleTree, ARowScrolledIntoViewShows) {
  testing::HeadlessFrame h({400.0f, 300.0f});
  Rect area;
  const auto draw = [&](Ui& ui) {
    ui.allocate("above", {100.0f, 60.0f}, Sense::Hover);
    area = ui.scroll_area("rows", ScrollOptions::fitting(150.0f), [&](Ui& inner) {
      for (int i = 0; i < 40; ++i) {
        const std::string id = "row " + std::to_string(i);
        const Response r = inner.allocate(id, {200.0f, 30.0f}, Sense::Click);
        WidgetRecord record;
        record.id = id;
        record.label = id;
        record.role = WidgetRole::Button;
        inner.record(r, std::move(record));
      }
    });
  };
  AccessibleWindow shown = window();
  shown.rect = {0, 0, 400, 300};
  shown.pixels_per_point = 1.0f;
  for (int i = 0; i < 3; ++i) h.frame(draw);
  platform::AccessibleTree tree = accessible_tree(h.log(), shown);
  ASSERT_NE(named(tree, "row 39"), nullptr);
  EXPECT_TRUE(named(tree, "row 0")->states.showing);
  EXPECT_FALSE(named(tree, "row 39")->states.showing) << "far below the area's view";
  EXPECT_FALSE(named(tree, "row 6")->states.showing) << "below the view though inside the window";

  const WidgetRecord* last = accessible_record(h.log(), named(tree, "row 39")->id);
  ASSERT_NE(last, nullptr);
  ASSERT_NE(last->area, 0u);
  h.gui().request_scroll_into_view(last->area, last->rect);
  EXPECT_TRUE(h.gui().repaint().deadline().has_value()) << "the request asks for a frame";
  for (int i = 0; i < 2; ++i) h.frame(draw);
  tree = accessible_tree(h.log(), shown);
  EXPECT_TRUE(named(tree, "row 39")->states.showing);
  EXPECT_FALSE(named(tree, "row 0")->states.showing);
  const Rect row = h.record("row 39").rect;
  EXPECT_GE(row.top, area.top);
  EXPECT_LE(row.bottom, area.bottom) << "wholly inside the area";

  // An area that is gone asks nothing of the window.
  h.gui().request_scroll_into_view(0xdead, row);
  for (int i = 0; i < 2; ++i) h.frame(draw);
  EXPECT_TRUE(named(accessible_tree(h.log(), shown), "row 39")->states.showing);
}

TEST(AccessibleTree, AnEmptyLogIsTheWindowAlone) {
  const platform::AccessibleTree tree = accessible_tree(WidgetLog{}, window());
  ASSERT_EQ(tree.nodes.size(), 1u);
  EXPECT_EQ(tree.nodes.front().id, accessible_window_id());
}

}  // namespace
}  // namespace tolvane::ui
