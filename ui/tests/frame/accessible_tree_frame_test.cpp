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

// Checks how a log of widget records becomes a tree of accessibility nodes, and how a node's id
// leads back to its record. The tests fill a WidgetLog by hand, or in the scrolling test by
// drawing rows in a headless frame, pass it to accessible_tree with a window description, and look
// nodes up by name, parent or role. Nesting comes from the order of calls: what is logged between
// open_container and close_container belongs to that container.
WidgetRecord widget(std::string id, WidgetRole role, std::string text, Rect rect = {}) {
  WidgetRecord r;
  r.id = std::move(id);
  r.role = role;
  // Copied here and moved from on the next line; in the other order the text would be read after
  // the move.
  r.text = text;
  r.label = std::move(text);
  r.rect = rect;
  return r;
}

// A library region with two cards of the same buttons, then a search field and a status line.
WidgetLog library_log(bool with_birch = true) {
  // Both cards use the same three ids, so an id in the log is not unique and the tree has to tell
  // the cards apart. Leaving Birch out removes three records from before the search field, which
  // moves from eighth place to fifth.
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
  // Opened with the empty default rectangle and closed without one, so the region has no size of
  // its own. The first test expects it to take that of its cards: {10, 60, 210, 260} at two pixels
  // per point is 20, 120 with a width and height of 400.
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
  // Widget rectangles are in points and node bounds in pixels: 800 × 600 points give a window node
  // of 1600 × 1200. The origin is passed on unscaled; the first test reads back 40, not 80.
  w.pixels_per_point = 2.0f;
  w.origin_x = 40;
  w.origin_y = 30;
  w.focused = true;
  return w;
}

// Returns the first match in the tree's order, so where names repeat the caller has to narrow the
// search by parent. A parent of 0 means no restriction. The pointer leads into the tree's own node
// list, so the tree must outlive its use.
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
  // Both buttons share name and log id. Without the card's id as parent, this lookup and the next
  // would return the same first Install, and the two ids compared below would be equal.
  const AccessibleNode* install_atlas = named(tree, "Install", atlas->id);
  const AccessibleNode* install_birch = named(tree, "Install", birch->id);
  ASSERT_TRUE(install_atlas != nullptr && install_birch != nullptr) << "each card holds its own button";
  EXPECT_NE(install_atlas->id, install_birch->id);
  EXPECT_EQ(install_atlas->role, AccessibleRole::Button);
  EXPECT_TRUE(install_atlas->states.focusable);
  // Bounds hold left, top, width and height, a Rect its four edges: {20, 200, 100, 230} doubles to
  // 40, 400, 200, 460, hence 160 wide and 60 high.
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

// The trees come from logs built separately, so their equality shows that ids rest on what is
// logged, not on addresses or a running counter.
TEST(AccessibleTree, IdsStayAcrossFramesAndWhenOtherControlsComeAndGo) {
  const platform::AccessibleTree first = accessible_tree(library_log(), window());
  const platform::AccessibleTree again = accessible_tree(library_log(), window());
  EXPECT_EQ(first, again) << "the same frame gives the same tree";

  std::set<std::uint64_t> ids;
  for (const AccessibleNode& n : first.nodes) {
    // 0 is kept free: it stands for the root's missing parent and for no focused node.
    EXPECT_NE(n.id, 0u);
    ids.insert(n.id);
  }
  EXPECT_EQ(ids.size(), first.nodes.size()) << "every node has an id of its own";

  // Without the second card the first card and the search field keep their ids.
  const platform::AccessibleTree fewer = accessible_tree(library_log(false), window());
  // The search field sits three records earlier in the shorter log, so an id made from its
  // position would change here. Install is looked up under Atlas in both trees because Birch has a
  // button of that name too.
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
  // The popup has the same name as the button that opens it, so a lookup by name finds the opener,
  // logged first, and the menu is searched for by role.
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
  // The dialog has no label, so this one lends it its name. Two nodes are then called "Remove
  // Atlas?", which is why the dialog is found by role below.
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
  // No record here has the "focused" tone that library_log gives its search field.
  EXPECT_EQ(tree.focused, 0u) << "nothing holds the keyboard";
}

// A node shows when its rectangle overlaps both its clip, if it has one, and the window. Touching
// is not enough: a button from y 300 to 330 under a view that ends at 300 is hidden, while one
// from 290 to 320 has 10 points inside and shows. A rectangle without size has nothing to overlap
// with, so it shows if it lies inside or on the edge: y 300 does, 301 does not.
TEST(AccessibleTree, WhatItsAreaOrTheWindowCutsOffIsNotShowing) {
  // A scroll area's view from y 100 to 300 in an 800 × 600 window.
  const Rect view{0, 100, 800, 300};
  struct Case {
    const char* name;
    Rect rect;
    // Without a value the window alone cuts the widget off: y 500 shows, y 700 is below the
    // 600-point window. In the last case the clip reaches down to 2000 and would let y 650
    // through, so the window has to stop it.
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
  // container is the index in records() of the enclosing record. "Atlas" here would mean that the
  // lookup had returned the first of the two Install records.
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
      // The forty rows are allocated and recorded whether in view or not, at least 1200 points of
      // them in a view of 150. Finding row 39 before anything is scrolled depends on this.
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
  // Has to match the headless frame, 400 × 300 at one pixel per point; with the 800 × 600 of
  // window() the window's cut would lie too low.
  AccessibleWindow shown = window();
  shown.rect = {0, 0, 400, 300};
  shown.pixels_per_point = 1.0f;
  for (int i = 0; i < 3; ++i) h.frame(draw);
  platform::AccessibleTree tree = accessible_tree(h.log(), shown);
  ASSERT_NE(named(tree, "row 39"), nullptr);
  EXPECT_TRUE(named(tree, "row 0")->states.showing);
  EXPECT_FALSE(named(tree, "row 39")->states.showing) << "far below the area's view";
  // Rows 0 to 5 take at least 6 × 30 = 180 points, so row 6 starts below the 150-point view. The
  // window reaches further down, so it is the area's clip that hides the row.
  EXPECT_FALSE(named(tree, "row 6")->states.showing) << "below the view though inside the window";

  // The way an action on a node is carried out: its id leads to the record, which holds the scroll
  // area's id and the row's rectangle for the request.
  const WidgetRecord* last = accessible_record(h.log(), named(tree, "row 39")->id);
  ASSERT_NE(last, nullptr);
  ASSERT_NE(last->area, 0u);
  h.gui().request_scroll_into_view(last->area, last->rect);
  EXPECT_TRUE(h.gui().repaint().deadline().has_value()) << "the request asks for a frame";
  // The scroll takes effect in frames drawn after the request, so the tree is built again from the
  // new log; the earlier one still describes the unscrolled rows.
  for (int i = 0; i < 2; ++i) h.frame(draw);
  tree = accessible_tree(h.log(), shown);
  EXPECT_TRUE(named(tree, "row 39")->states.showing);
  EXPECT_FALSE(named(tree, "row 0")->states.showing);
  // Read again because the row has moved with the content. Showing needs no more than an overlap,
  // so the comparisons ask for the whole row between the area's edges.
  const Rect row = h.record("row 39").rect;
  EXPECT_GE(row.top, area.top);
  EXPECT_LE(row.bottom, area.bottom) << "wholly inside the area";

  // An area that is gone asks nothing of the window.
  h.gui().request_scroll_into_view(0xdead, row);
  for (int i = 0; i < 2; ++i) h.frame(draw);
  EXPECT_TRUE(named(accessible_tree(h.log(), shown), "row 39")->states.showing);
}

// The role of a node depends on its record's container and on expandable. In a menu bar a
// selectable item becomes a Menu; in a menu a plain button becomes a MenuItem and an expandable
// one a Menu; outside both, the expandable button stays a Button.
TEST(AccessibleTree, MenuBarTitlesOpenMenusOfTheirOwn) {
  WidgetLog log;
  log.open_container(widget("menu-bar", WidgetRole::MenuBar, "Menu bar"));
  WidgetRecord file = widget("File", WidgetRole::SelectableItem, "File");
  file.expandable = true;
  file.expanded = true;
  log.add(file);
  WidgetRecord view = widget("View", WidgetRole::SelectableItem, "View");
  view.expandable = true;
  log.add(view);
  log.close_container();
  // Logged after the bar is closed, so it is no child of the bar. It shares the name "File" with
  // its title, which the checks below therefore look up with the bar's id.
  log.open_container(widget("popup-file", WidgetRole::Menu, "File"));
  log.add(widget("Quit", WidgetRole::Button, "Quit"));
  WidgetRecord language = widget("Language", WidgetRole::Button, "Language");
  language.expandable = true;
  log.add(language);
  log.close_container();
  // A button that opens a menu outside a menu bar stays a button.
  WidgetRecord more = widget("more", WidgetRole::Button, "More actions for Atlas");
  more.expandable = true;
  log.add(more);

  const platform::AccessibleTree tree = accessible_tree(log, window());
  const AccessibleNode* bar = named(tree, "Menu bar");
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->role, AccessibleRole::MenuBar);
  for (const char* title : {"File", "View"}) {
    const AccessibleNode* node = named(tree, title, bar->id);
    ASSERT_NE(node, nullptr) << title;
    EXPECT_EQ(node->role, AccessibleRole::Menu) << title << ": a title, not a list item";
    EXPECT_FALSE(node->states.selectable) << title;
    EXPECT_TRUE(node->states.focusable && node->states.expandable) << title;
  }
  EXPECT_TRUE(named(tree, "File", bar->id)->states.expanded);
  EXPECT_EQ(named(tree, "Quit")->role, AccessibleRole::MenuItem);
  EXPECT_EQ(named(tree, "Language")->role, AccessibleRole::Menu) << "a submenu's opener is a menu";
  EXPECT_EQ(named(tree, "More actions for Atlas")->role, AccessibleRole::Button);
}

TEST(AccessibleTree, ToastsAreAlertsAndSegmentsRadioButtons) {
  WidgetLog log;
  log.open_container(widget("toasts", WidgetRole::Region, "Notifications"));
  log.add(widget("toast-1", WidgetRole::Alert, "Atlas is installed"));
  WidgetRecord failed = widget("toast-2", WidgetRole::Alert, "Birch couldn't be installed");
  failed.assertive = true;
  log.add(failed);
  log.close_container();
  log.open_container(widget("segments-group", WidgetRole::Group, "Theme"));
  WidgetRecord dark = widget("Dark", WidgetRole::RadioButton, "Dark");
  // The record marks the choice as selected, the node reports it as checked; the other button must
  // still be checkable.
  dark.selected = true;
  log.add(dark);
  log.add(widget("Light", WidgetRole::RadioButton, "Light"));
  log.close_container();

  const platform::AccessibleTree tree = accessible_tree(log, window());
  const AccessibleNode* installed = named(tree, "Atlas is installed");
  const AccessibleNode* error = named(tree, "Birch couldn't be installed");
  ASSERT_TRUE(installed != nullptr && error != nullptr);
  EXPECT_EQ(installed->role, AccessibleRole::Alert);
  EXPECT_FALSE(installed->assertive) << "news waits for what is being read";
  EXPECT_EQ(error->role, AccessibleRole::Alert);
  EXPECT_TRUE(error->assertive) << "an error interrupts";

  const AccessibleNode* theme = named(tree, "Theme");
  ASSERT_NE(theme, nullptr);
  EXPECT_EQ(theme->role, AccessibleRole::Group);
  const AccessibleNode* chosen = named(tree, "Dark", theme->id);
  const AccessibleNode* other = named(tree, "Light", theme->id);
  ASSERT_TRUE(chosen != nullptr && other != nullptr) << "the choices belong to their setting's group";
  EXPECT_EQ(chosen->role, AccessibleRole::RadioButton);
  EXPECT_TRUE(chosen->states.checkable && chosen->states.checked && chosen->states.focusable);
  EXPECT_TRUE(other->states.checkable);
  EXPECT_FALSE(other->states.checked);
}

TEST(AccessibleTree, DecorationsAndEmptyTextsAreLeftOut) {
  WidgetLog log;
  // A dialog whose picture and empty line come before its title: the title still names it.
  WidgetRecord dialog = widget("confirm", WidgetRole::Dialog, "");
  dialog.label.clear();
  log.open_container(dialog);
  // The text is the picture's source, which would make a meaningless name. Being decorative, the
  // picture gets no node and cannot name the dialog, although it comes first.
  WidgetRecord icon = widget("dialog-icon", WidgetRole::Image, "bytes://repo/atlas.svg");
  icon.decorative = true;
  log.add(icon);
  log.add(widget("blank", WidgetRole::Label, ""));
  log.add(widget("title", WidgetRole::Label, "Remove Atlas?"));
  log.close_container();
  log.open_container(widget("navigation", WidgetRole::Region, "Navigation"));
  WidgetRecord glyph = widget("glyph", WidgetRole::Label, "\u2726");
  glyph.decorative = true;
  log.add(glyph);
  log.add(widget("updates", WidgetRole::SelectableItem, "Updates 3"));
  // A decorative container passes what it holds on to its own container.
  WidgetRecord frame = widget("frame", WidgetRole::Group, "");
  frame.decorative = true;
  log.open_container(frame);
  log.add(widget("all", WidgetRole::SelectableItem, "All 42"));
  log.close_container();
  log.close_container();

  const platform::AccessibleTree tree = accessible_tree(log, window());
  for (const AccessibleNode& n : tree.nodes) {
    EXPECT_FALSE(n.name.empty()) << "node " << n.id << " has no name";
    EXPECT_NE(n.name, "bytes://repo/atlas.svg");
    EXPECT_NE(n.name, "\u2726");
  }
  // Nine records are logged and four leave no node: the icon, the blank label, the glyph and the
  // decorative group. The window, two containers, the title and two items remain, 6 in all.
  EXPECT_EQ(tree.nodes.size(), 1u + 2 + 1 + 2);
  const AccessibleNode* navigation = named(tree, "Navigation");
  ASSERT_NE(navigation, nullptr);
  EXPECT_NE(named(tree, "Updates 3", navigation->id), nullptr);
  EXPECT_NE(named(tree, "All 42", navigation->id), nullptr);
  const AccessibleNode* confirm = nullptr;
  for (const AccessibleNode& n : tree.nodes) {
    if (n.role == AccessibleRole::Dialog) confirm = &n;
  }
  ASSERT_NE(confirm, nullptr);
  EXPECT_EQ(confirm->name, "Remove Atlas?");
  EXPECT_EQ(named(tree, "Remove Atlas?", confirm->id)->role, AccessibleRole::Label);
}

// The window node needs no record, and its id comes from a function without arguments, so it can
// be referred to before a tree is built.
TEST(AccessibleTree, AnEmptyLogIsTheWindowAlone) {
  const platform::AccessibleTree tree = accessible_tree(WidgetLog{}, window());
  ASSERT_EQ(tree.nodes.size(), 1u);
  EXPECT_EQ(tree.nodes.front().id, accessible_window_id());
}

}  // namespace
}  // namespace tolvane::ui
