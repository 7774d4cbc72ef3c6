/*
 * Checks the keyboard focus rules on hand-made data: a FocusFrame lists the controls, menus, traps
 * and modals of one frame, and the functions under test answer with a FocusKeyAction, a uid or
 * nothing. Controls are told apart by uid, and traps are listed from the outermost to the
 * innermost. FocusTraps remembers from frame to frame who opened each trap, so its tests call
 * open_drawn, enter and close_undrawn in the order frames would. AltAlone keeps state in the same
 * way and is fed one update per frame.
 */
#include "ui/toolkit/focus_model.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tolvane::ui {
namespace {

// A window with a menu bar of three titles (File, Edit, Help), a row of two buttons in one arrow
// group, a text field, and a File menu (trap 10) open from File with a submenu opener (Recent),
// whose submenu is trap 11.
constexpr std::uint64_t kFile = 1, kEdit = 2, kHelp = 3;
// The uids differ from each other so that an expected number names one control, and none is 0,
// which the tests pass for "nothing focused".
constexpr std::uint64_t kLeftButton = 20, kRightButton = 21, kField = 22;
constexpr std::uint64_t kOpen = 30, kRecent = 31, kQuit = 32;
constexpr std::uint64_t kRecentOne = 40, kRecentTwo = 41;
// Trap numbers double as window numbers in at(), so the menu bar's window needs a number that no
// trap here uses.
constexpr unsigned kMenuBar = 5, kFileMenu = 10, kRecentMenu = 11;

// Zero for trap or group means none. A control in a trap gets the trap's number as its window; the
// others are placed in the menu bar's window.
Focusable at(std::uint64_t uid, Rect rect, unsigned trap = 0, unsigned group = 0, bool text_field = false) {
  Focusable f;
  f.uid = uid;
  f.rect = rect;
  f.trap = trap;
  f.group = group;
  f.window = trap != 0 ? trap : kMenuBar;
  f.text_field = text_field;
  return f;
}

// The window before any menu opens.
FocusFrame window_frame() {
  FocusFrame frame;
  frame.menu_titles = {
      {kFile, {0, 0, 40, 20}, kMenuBar}, {kEdit, {40, 0, 80, 20}, kMenuBar}, {kHelp, {80, 0, 120, 20}, kMenuBar}};
  // Titles are listed twice, once as titles and once as ordinary controls, because Tab reaches
  // them like any other control. They get no arrow group.
  for (const MenuTitle& t : frame.menu_titles) frame.focusables.push_back(at(t.uid, t.rect));
  frame.focusables.push_back(at(kLeftButton, {0, 40, 60, 60}, 0, 7));
  frame.focusables.push_back(at(kRightButton, {70, 40, 130, 60}, 0, 7));
  // The field shares group 7 with the buttons above it. Up would therefore find a button, and it
  // is the text_field flag that keeps the arrow in the field.
  frame.focusables.push_back(at(kField, {0, 80, 200, 100}, 0, 7, true));
  // Only the right button has a context menu. The last value is the opener's container, and 0
  // means it is in none.
  frame.context_openers = {{kRightButton, {70, 40, 130, 60}, 0}};
  // Each index equals the position in the list, so the numbering has to wait until everything is
  // added.
  for (std::uint32_t i = 0; i < frame.focusables.size(); ++i) frame.focusables[i].index = i;
  return frame;
}

// The same with the File menu open, and its Recent submenu when `submenu`; `rtl` for a menu that
// reads right to left.
FocusFrame menu_frame(bool submenu, bool rtl = false) {
  FocusFrame frame = window_frame();
  // The menu's trap joins the list while the controls beneath stay in the frame, so the functions
  // have to leave those out by themselves.
  frame.traps = {kFileMenu};
  frame.menus = {{kFileMenu, rtl, false}};
  frame.submenu_openers = {{kRecent, rtl}};
  frame.focusables.push_back(at(kOpen, {0, 20, 80, 40}, kFileMenu));
  frame.focusables.push_back(at(kRecent, {0, 40, 80, 60}, kFileMenu));
  frame.focusables.push_back(at(kQuit, {0, 60, 80, 80}, kFileMenu));
  if (submenu) {
    frame.traps.push_back(kRecentMenu);
    // The last flag marks a submenu. It separates the menu that an arrow can close from the first
    // one, where the same key moves along the titles.
    frame.menus.push_back({kRecentMenu, rtl, true});
    // The submenu starts at x = 80, the right edge of the File menu, and level with its opener.
    // The place is the same with `rtl`, so only the flag tells the two directions apart.
    frame.focusables.push_back(at(kRecentOne, {80, 40, 160, 60}, kRecentMenu));
    frame.focusables.push_back(at(kRecentTwo, {80, 60, 160, 80}, kRecentMenu));
  }
  // Numbered afresh over the whole list, since window_frame numbered only the controls it added
  // itself.
  for (std::uint32_t i = 0; i < frame.focusables.size(); ++i) frame.focusables[i].index = i;
  return frame;
}

// The other keys stay unset, so an action that results can come from the arrow alone.
FocusKeys arrow(FocusMove move) {
  FocusKeys keys;
  keys.arrow = move;
  return keys;
}

// An action with nothing but a focus: comparing against it also proves that no menu closes and
// nothing is activated.
FocusKeyAction moves_to(std::uint64_t uid) {
  FocusKeyAction action;
  action.focus = uid;
  return action;
}

// Serves the failure messages only; the tests compare the actions themselves. An empty action
// reads "nothing" so that a message is never blank.
std::string describe(const FocusKeyAction& a) {
  std::string out;
  if (a.close_menus) out += "close menus; ";
  if (a.close_submenu) out += "close submenu; ";
  if (a.focus) out += "focus " + std::to_string(*a.focus) + "; ";
  if (a.activate) out += "activate " + std::to_string(*a.activate) + "; ";
  if (a.show_focus) out += "show focus; ";
  return out.empty() ? "nothing" : out;
}

TEST(FocusKeys, WhatEachKeyDoesOutsideMenus) {
  FocusKeys f10;
  f10.menu_bar = true;
  FocusKeys tab;
  tab.tab = true;
  FocusKeys shift_tab;
  shift_tab.tab = shift_tab.backwards = true;
  FocusKeys context;
  context.context_menu = true;
  FocusKeyAction to_file = moves_to(kFile);
  to_file.close_menus = true;
  FocusKeyAction open_context;
  // The context menu opens from its opener, so the action both focuses and activates it, even when
  // it has the focus already.
  open_context.focus = open_context.activate = kRightButton;
  FocusKeyAction open_file;
  // Opening a title's menu sets no focus in the action; moving into the menu is left to
  // FocusTraps::enter.
  open_file.activate = kFile;
  open_file.show_focus = true;

  struct Case {
    const char* what;
    std::uint64_t focus;
    FocusKeys keys;
    bool popup_open;
    FocusKeyAction want;
  };
  // Tab follows the order of the list: File, Edit, Help, the two buttons, the field. That is why
  // the field wraps to File and Shift+Tab on File goes to the field.
  const Case cases[] = {
      {"F10 goes to the first title, closing menus", kField, f10, false, to_file},
      {"Tab goes to the next control", kFile, tab, false, moves_to(kEdit)},
      {"Tab wraps at the end", kField, tab, false, moves_to(kFile)},
      {"Shift+Tab goes back and wraps", kFile, shift_tab, false, moves_to(kField)},
      {"Tab from nothing takes the first", 0, tab, false, moves_to(kFile)},
      {"the Menu key opens the focused control's context menu", kRightButton, context, false, open_context},
      {"the Menu key does nothing without an opener", kLeftButton, context, false, {}},
      {"the Menu key does nothing without focus", 0, context, false, {}},
      {"an arrow moves within the group", kLeftButton, arrow(FocusMove::Right), false, moves_to(kRightButton)},
      {"nothing lies that way", kRightButton, arrow(FocusMove::Right), false, {}},
      {"a text field keeps its arrows", kField, arrow(FocusMove::Up), false, {}},
      {"Down on a title opens its menu", kFile, arrow(FocusMove::Down), false, open_file},
      {"Right on a title goes to the next title", kFile, arrow(FocusMove::Right), false, moves_to(kEdit)},
      {"Left on the first title goes nowhere", kFile, arrow(FocusMove::Left), false, {}},
      {"a title with a popup open takes arrows as any control", kFile, arrow(FocusMove::Down), true, {}},
      {"no key, nothing", kLeftButton, {}, false, {}},
  };
  const FocusFrame frame = window_frame();
  // No trap is open in these cases, which is also why the active trap is passed as 0.
  const FocusTraps traps;
  for (const Case& c : cases) {
    const FocusKeyAction got = focus_key_action(frame, traps, 0, c.focus, c.popup_open, c.keys);
    EXPECT_EQ(got, c.want) << c.what << ": got " << describe(got);
  }
  FocusFrame bare = window_frame();
  // Without titles F10 has no target, and the action is wholly empty: it does not close menus
  // either.
  bare.menu_titles.clear();
  EXPECT_EQ(focus_key_action(bare, traps, 0, kField, false, f10), FocusKeyAction{}) << "no menu bar";
}

TEST(FocusKeys, WhatEachKeyDoesInMenus) {
  FocusTraps traps;
  // The File menu is recorded first with its title as opener, then the submenu with Recent. These
  // openers decide where Left and Right lead.
  traps.open_drawn({kFileMenu}, kFile);
  traps.open_drawn({kFileMenu, kRecentMenu}, kRecent);
  FocusKeyAction open_submenu;
  open_submenu.activate = kRecent;
  open_submenu.show_focus = true;
  FocusKeyAction close_submenu;
  close_submenu.close_submenu = true;
  close_submenu.show_focus = true;
  FocusKeyAction to_edit = moves_to(kEdit);
  // Moving to the neighbouring menu takes three things in one action: close the open menus, focus
  // the next title and activate it.
  to_edit.close_menus = true;
  to_edit.activate = kEdit;
  // Copied from to_edit, so it closes menus as well; both uids are then replaced.
  FocusKeyAction to_help = to_edit;
  to_help.focus = to_help.activate = kHelp;

  struct Case {
    const char* what;
    bool submenu;
    bool rtl;
    std::uint64_t focus;
    FocusMove move;
    FocusKeyAction want;
  };
  // Right on a plain entry looks up the menu's opener and goes to the title after it: File opened
  // this menu, so Edit follows. In the submenu the opener is Recent, which is no title, so the
  // same key does nothing. `rtl` swaps the keys that open and close a submenu but not the order of
  // the titles.
  const Case cases[] = {
      {"Down goes to the next entry", false, false, kOpen, FocusMove::Down, moves_to(kRecent)},
      {"Down wraps", false, false, kQuit, FocusMove::Down, moves_to(kOpen)},
      {"Up goes back and wraps", false, false, kOpen, FocusMove::Up, moves_to(kQuit)},
      {"Right on a submenu opener opens it", false, false, kRecent, FocusMove::Right, open_submenu},
      {"Left on it in a right-to-left menu opens it", false, true, kRecent, FocusMove::Left, open_submenu},
      {"Right elsewhere goes to the next title's menu", false, false, kOpen, FocusMove::Right, to_edit},
      {"titles go by their place on screen in a right-to-left menu too", false, true, kOpen, FocusMove::Right, to_edit},
      {"Left from the first menu goes nowhere", false, false, kOpen, FocusMove::Left, {}},
      {"Down in the submenu goes through its entries", true, false, kRecentOne, FocusMove::Down, moves_to(kRecentTwo)},
      {"Left in the submenu closes it", true, false, kRecentOne, FocusMove::Left, close_submenu},
      {"Right in a right-to-left submenu closes it", true, true, kRecentOne, FocusMove::Right, close_submenu},
      {"Right in the submenu goes by the submenu's opener, no title", true, false, kRecentOne, FocusMove::Right, {}},
  };
  for (const Case& c : cases) {
    const FocusFrame frame = menu_frame(c.submenu, c.rtl);
    const unsigned trap = active_trap(frame.focusables, frame.traps);
    // The active trap is the innermost one open. It is asserted first because the key's result
    // depends on it.
    ASSERT_EQ(trap, c.submenu ? kRecentMenu : kFileMenu);
    const FocusKeyAction got = focus_key_action(frame, traps, trap, c.focus, true, arrow(c.move));
    EXPECT_EQ(got, c.want) << c.what << ": got " << describe(got);
  }
  // Opened from Edit instead, Right goes on to Help.
  FocusTraps from_edit;
  // The frame is the same as before and only the recorded opener differs, so the next title comes
  // from FocusTraps and not from the menu drawn.
  from_edit.open_drawn({kFileMenu}, kEdit);
  EXPECT_EQ(focus_key_action(menu_frame(false), from_edit, kFileMenu, kOpen, true, arrow(FocusMove::Right)), to_help);
  // Tab stays inside the open menu.
  FocusKeys tab;
  tab.tab = true;
  // Quit is the last entry, so Tab wraps to Open, although the frame also lists the titles,
  // buttons and field outside the menu.
  EXPECT_EQ(focus_key_action(menu_frame(false), traps, kFileMenu, kQuit, true, tab), moves_to(kOpen));
}

// Follows the File menu and its submenu through opening, entering and several ways of closing. The
// return value of close_undrawn lists the uids to focus in turn, so the last one is where focus
// ends up.
TEST(FocusTraps, FocusGoesInOnceAndBackToTheOpenerWhenATrapCloses) {
  const FocusFrame frame = menu_frame(true);
  FocusTraps traps;
  traps.open_drawn({kFileMenu}, kFile);
  EXPECT_EQ(traps.enter(frame.focusables, kFileMenu, kFile), kOpen) << "focus goes to the first entry";
  EXPECT_EQ(traps.enter(frame.focusables, kFileMenu, kFile), std::nullopt) << "only once";
  // The call lists all open traps, but the opener passed goes only to those not yet known: the
  // submenu gets Recent, and the File menu keeps its title.
  traps.open_drawn({kFileMenu, kRecentMenu}, kRecent);
  EXPECT_EQ(traps.opener(kFileMenu), kFile) << "a trap already open keeps its opener";
  EXPECT_EQ(traps.opener(kRecentMenu), kRecent);
  EXPECT_EQ(traps.enter(frame.focusables, kRecentMenu, kRecentTwo), std::nullopt) << "focus is inside already";
  EXPECT_EQ(traps.enter(frame.focusables, 0, kFile), std::nullopt) << "no trap";

  // Both close in one frame: the submenu's opener first, then the menu's, which wins.
  FocusTraps both = traps;
  EXPECT_EQ(both.close_undrawn({}, false), (std::vector<std::uint64_t>{kRecent, kFile}));
  EXPECT_EQ(both.opener(kFileMenu), std::nullopt);
  // A click put focus elsewhere: nothing is given back, and the traps are forgotten all the same.
  FocusTraps clicked = traps;
  // The first argument names the traps still drawn, the second says that focus has moved
  // elsewhere. The File menu is still drawn, so its record has to survive.
  EXPECT_TRUE(clicked.close_undrawn({kFileMenu}, true).empty());
  EXPECT_EQ(clicked.opener(kRecentMenu), std::nullopt);
  EXPECT_EQ(clicked.opener(kFileMenu), kFile);
  // Closed by keys, the menus give nothing back when they are no longer drawn.
  FocusTraps closed = traps;
  // Forgetting comes before close_undrawn, which then finds no opener to return; the key that
  // closed the menus has already decided where focus goes.
  closed.forget_menus(frame.menus);
  EXPECT_TRUE(closed.close_undrawn({}, false).empty());
  // A trap opened with nothing focused gives nothing back.
  FocusTraps unfocused;
  // An opener of 0 means nothing had focus, and it is not returned as if it were a control.
  unfocused.open_drawn({kFileMenu}, 0);
  EXPECT_TRUE(unfocused.close_undrawn({}, false).empty());
  // Opened again, it is entered again.
  unfocused.open_drawn({kFileMenu}, kFile);
  // Closing has also cleared the note that the trap was entered, otherwise this would return
  // nothing.
  EXPECT_EQ(unfocused.enter(frame.focusables, kFileMenu, kFile), kOpen);
}

// Two cards side by side (containers 7 and 8) in the library's window, a navigation pane of rows
// in one arrow group in a window of its own, and a dialog (trap 50) over them.
constexpr unsigned kLibrary = 60, kPane = 61, kCard = 7, kOtherCard = 8, kRows = 9, kDialog = 50;
// These controls belong to cards and a dialog; the container, group and trap numbers above say
// where each one lies.
constexpr std::uint64_t kSurface = 100, kInstall = 101, kMore = 102, kPause = 103, kCancel = 104, kOtherInstall = 105;
constexpr std::uint64_t kRowOne = 110, kRowTwo = 111, kRowThree = 112, kDialogButton = 120;

// Unlike at(), this takes the window and the container (scope) separately, because the replacement
// rules depend on both.
Focusable placed(std::uint64_t uid, Rect rect, unsigned window, unsigned scope, unsigned group = 0, unsigned trap = 0) {
  Focusable f;
  f.uid = uid;
  f.rect = rect;
  f.window = window;
  f.scope = scope;
  f.group = group;
  f.trap = trap;
  return f;
}

// The search narrows from the same place to the nearest control in the same container or group,
// then to the container itself. If that yields nothing the answer is empty, so focus does not jump
// to an unrelated control.
TEST(FocusReplacement, FocusGoesToWhatTookThePlaceElseTheNearestInTheCardElseTheCardNeverElsewhere) {
  const Focusable surface = placed(kSurface, {0, 0, 260, 300}, kLibrary, kCard);
  const Focusable install = placed(kInstall, {20, 250, 120, 284}, kLibrary, kCard);
  const Focusable more = placed(kMore, {200, 250, 230, 284}, kLibrary, kCard);
  const Focusable pause = placed(kPause, {20, 250, 110, 284}, kLibrary, kCard);
  const Focusable cancel = placed(kCancel, {130, 250, 160, 284}, kLibrary, kCard);
  const Focusable other_card = placed(kOtherInstall, {300, 250, 400, 284}, kLibrary, kOtherCard);
  const Focusable row_one = placed(kRowOne, {0, 0, 180, 30}, kPane, 0, kRows);
  const Focusable row_two = placed(kRowTwo, {0, 40, 180, 70}, kPane, 0, kRows);
  // Equal to Install in rectangle, window and container; the trap is the one difference that can
  // rule it out.
  const Focusable in_dialog = placed(kDialogButton, {20, 250, 120, 284}, kLibrary, kCard, 0, kDialog);
  // The second row again but without its group, so that only the window is left to search by.
  Focusable loose = placed(kRowTwo, {0, 40, 180, 70}, kPane, 0);

  struct Case {
    const char* what;
    Focusable gone;
    std::vector<Focusable> now;
    std::optional<std::uint64_t> want;
  };
  // Install spans x 20 to 120. Pause starts at the same corner and takes its place; without Pause,
  // Cancel at 130 is 10 away and More at 200 is 80 away, so Cancel wins. For the rows, the gap is
  // 10 up to row one and 6 down to row three. In the last case the surface lies in another window,
  // which leaves row one.
  const Case cases[] = {
      {"Install gives way to Pause in its place", install, {surface, pause, cancel, more, other_card}, kPause},
      {"with nothing in its place, the nearest control of the card",
       install,
       {surface, cancel, more, other_card},
       kCancel},
      {"with no other button, the card itself", install, {surface, other_card}, kSurface},
      {"never another card's control, however near", install, {other_card}, std::nullopt},
      {"never a control beneath a dialog that holds it", install, {in_dialog, other_card}, std::nullopt},
      {"a row of a group gives way to the nearest row",
       row_two,
       {row_one, placed(kRowThree, {0, 76, 180, 106}, kPane, 0, kRows), surface},
       kRowThree},
      {"a row that moved up takes the place of the one that went",
       row_two,
       {row_one, placed(kRowThree, {0, 42, 180, 72}, kPane, 0, kRows)},
       kRowThree},
      {"in no container and no group, the nearest of its window area", loose, {surface, row_one}, kRowOne},
  };
  for (const Case& c : cases) {
    FocusFrame frame;
    frame.focusables = c.now;
    EXPECT_EQ(replacement_focus(c.gone, frame), c.want) << c.what;
  }
  // In a menu an entry in the place of one that went is another command: focus stays.
  constexpr unsigned kMenu = 40;
  FocusFrame menu;
  // The trap has to be listed as a menu too, since that is what turns the replacement off; the
  // rectangles match exactly, as with Install and Pause above.
  menu.traps = {kMenu};
  menu.menus = {{kMenu, false, false}};
  menu.focusables = {placed(kPause, {0, 20, 100, 40}, kMenu, 0, 0, kMenu)};
  EXPECT_EQ(replacement_focus(placed(kInstall, {0, 20, 100, 40}, kMenu, 0, 0, kMenu), menu), std::nullopt);
}

TEST(FocusModal, OnlyWhatLiesInTheLastModalOrAboveItCanBeActivated) {
  constexpr unsigned kCardMenu = 40, kCombo = 51;
  FocusFrame frame;
  // All four rectangles are equal, so the answers can only come from the traps and modals.
  frame.focusables = {placed(kInstall, {0, 0, 10, 10}, kLibrary, kCard),
                      placed(kMore, {0, 0, 10, 10}, kCardMenu, 0, 0, kCardMenu),
                      placed(kDialogButton, {0, 0, 10, 10}, kDialog, 0, 0, kDialog),
                      placed(kPause, {0, 0, 10, 10}, kCombo, 0, 0, kCombo)};
  // The order carries the meaning: a control may be activated when its trap is the last modal or
  // comes after it. The card's menu comes before the dialog and is shut out, the combo list comes
  // after it and is not.
  frame.traps = {kCardMenu, kDialog, kCombo};
  EXPECT_TRUE(activation_allowed(frame, kInstall)) << "no modal open";
  frame.modals = {kDialog};
  EXPECT_TRUE(activation_allowed(frame, kDialogButton)) << "in the dialog";
  EXPECT_TRUE(activation_allowed(frame, kPause)) << "in a list the dialog opened";
  EXPECT_FALSE(activation_allowed(frame, kInstall)) << "beneath the dialog";
  EXPECT_FALSE(activation_allowed(frame, kMore)) << "in a menu beneath the dialog";
  EXPECT_FALSE(activation_allowed(frame, 999)) << "not drawn";

  // The titles are in the frame but lie in no trap, beneath the modal, so F10 must leave the focus
  // in the dialog.
  FocusFrame with_bar = window_frame();
  with_bar.traps = {kDialog};
  with_bar.modals = {kDialog};
  FocusKeys f10;
  f10.menu_bar = true;
  EXPECT_EQ(focus_key_action(with_bar, FocusTraps{}, kDialog, kField, false, f10), FocusKeyAction{})
      << "F10 does not reach the menu bar beneath a dialog";
}

TEST(FocusTraps, ADialogChosenFromAMenuGivesFocusBackToWhatOpenedTheMenu) {
  constexpr unsigned kCardMenu = 40;
  constexpr std::uint64_t kReleaseNotes = 130;
  // The dialog may be drawn together with the menu that chose it or one frame later. Both orders
  // have to end with the same opener.
  for (const bool same_frame : {true, false}) {
    FocusTraps traps;
    traps.open_drawn({kCardMenu}, kMore, 0);
    std::vector<std::uint64_t> back;
    if (same_frame) {
      // The dialog is drawn in the frame whose entry chose it, while the menu is still drawn.
      traps.open_drawn({kCardMenu, kDialog}, kReleaseNotes, kCardMenu);
      EXPECT_EQ(traps.close_undrawn({kDialog}, false), std::vector<std::uint64_t>{})
          << "the closing menu gives no focus back while its dialog is open";
    } else {
      // Here the menu closes first and hands focus back to More, so More is what has focus when
      // the dialog opens.
      back = traps.close_undrawn({kDialog}, false);
      EXPECT_EQ(back, std::vector<std::uint64_t>{kMore});
      traps.open_drawn({kDialog}, kMore, 0);
    }
    EXPECT_EQ(traps.opener(kDialog), kMore) << (same_frame ? "in one frame" : "a frame apart");
    EXPECT_EQ(traps.close_undrawn({}, false), std::vector<std::uint64_t>{kMore});
  }
}

TEST(FocusKeys, TheMenuKeyOnAnyControlOfARowOpensThatRowsMenu) {
  FocusFrame frame;
  frame.focusables = {placed(kInstall, {0, 0, 60, 20}, kLibrary, kCard),
                      placed(kMore, {200, 0, 230, 20}, kLibrary, kCard),
                      placed(kOtherInstall, {0, 40, 60, 60}, kLibrary, kOtherCard)};
  // The opener carries its card's number. The key on Install finds it through the shared
  // container; the button in the other card has no opener with its number.
  frame.context_openers = {{kMore, {200, 0, 230, 20}, kCard}};
  FocusKeys context;
  context.context_menu = true;
  FocusKeyAction open;
  // Focus moves to the opener even when another button of the row had it, so the menu opens from
  // its own button.
  open.focus = open.activate = kMore;
  EXPECT_EQ(focus_key_action(frame, FocusTraps{}, 0, kInstall, false, context), open) << "a button of the row";
  EXPECT_EQ(focus_key_action(frame, FocusTraps{}, 0, kMore, false, context), open) << "the opener itself";
  EXPECT_EQ(focus_key_action(frame, FocusTraps{}, 0, kOtherInstall, false, context), FocusKeyAction{})
      << "a row without a menu";
}

TEST(AltAlone, OnlyAnAltPressedAndReleasedAloneCounts) {
  struct Frame {
    bool alt_pressed;
    bool other_key;
    bool alt_released;
    bool pointer_press;
  };
  struct Case {
    const char* what;
    std::vector<Frame> frames;
    bool fires;  // on the last frame
  };
  // Alt fires on release, and only if nothing else came between. A key in the same frame as the
  // press already spoils it, and once it has fired a second release needs a new press.
  const Case cases[] = {
      {"pressed, then released", {{true, false, false, false}, {false, false, true, false}}, true},
      {"pressed and released in one frame", {{true, false, true, false}}, true},
      {"held over frames, then released",
       {{true, false, false, false}, {false, false, false, false}, {false, false, true, false}},
       true},
      {"another key while held (Alt+F)",
       {{true, false, false, false}, {false, true, false, false}, {false, false, true, false}},
       false},
      {"another key with the press", {{true, true, false, false}, {false, false, true, false}}, false},
      {"a pointer press while held",
       {{true, false, false, false}, {false, false, false, true}, {false, false, true, false}},
       false},
      {"a release with no press before", {{false, false, true, false}}, false},
      {"a second release",
       {{true, false, false, false}, {false, false, true, false}, {false, false, true, false}},
       false},
  };
  for (const Case& c : cases) {
    AltAlone alt;
    bool fired = false;
    for (const Frame& f : c.frames) {
      // update takes no pointer argument, so a press is reported through cancel, and before update
      // so that it counts against a release in the same frame.
      if (f.pointer_press) alt.cancel();
      // Overwritten on each frame, so an earlier firing does not count: in the "second release"
      // case the second frame fires and the third must not.
      fired = alt.update(f.alt_pressed, f.other_key, f.alt_released);
    }
    EXPECT_EQ(fired, c.fires) << c.what;
  }
}

}  // namespace
}  // namespace tolvane::ui
