// Keyboard focus through the toolkit, in headless frames: the order Tab and Shift+Tab follow, a
// dialog that keeps focus, Return and Space as a click, Escape closing the innermost popup, menus
// answering the keys and the pointer, and the identity the widget log gives every widget.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "headless_frame.h"
#include "imgui.h"

namespace tolvane::ui {
namespace {

using testing::HeadlessFrame;

// These codes are handed to tap_key and also index ImGui's KeysDown array, as the test that holds
// Alt by hand does.
constexpr int kTab = 258;
constexpr int kEnter = 257;
constexpr int kEscape = 256;
constexpr int kSpace = 32;
constexpr int kRight = 262;
constexpr int kLeft = 263;
constexpr int kDown = 264;
constexpr int kUp = 265;
constexpr int kF10 = 299;
constexpr int kMenuKey = 348;

// A plain button: a click area recorded as a button.
Response button(Ui& ui, std::string_view id, Vec2 size = {60.0f, 24.0f}) {
  const Response r = ui.allocate(id, size, Sense::Click);
  // Allocating the area does not describe the widget; the record gives it the id, text and role
  // that tests look up in the log.
  WidgetRecord record;
  record.id = std::string(id);
  record.text = std::string(id);
  record.role = WidgetRole::Button;
  // Taken from the response, so a button drawn within enable_scope(false) is logged as disabled
  // without being told.
  record.enabled = r.enabled;
  ui.record(r, std::move(record));
  return r;
}

// Owns a headless window and the function that draws it, and turns keys and clicks into whole
// frames of that function. A test changes the variables its function captured, then runs frames to
// see the effect.
class Keys {
 public:
  explicit Keys(std::function<void(Gui&)> draw) : draw_(std::move(draw)) {
    // ImGui looks up Space through KeyMap. The window member, and the context with it, is already
    // built when this body runs, and the mapping is set before the first frame.
    ImGui::GetIO().KeyMap[ImGuiKey_Space] = kSpace;
    // The first frame is drawn during construction, so the log is filled before a test reads it.
    // It also means that whatever the function captures must exist before the Keys object does.
    frame();
  }
  void frame() { h.frame_gui(draw_); }
  // The key down for one frame and up for the next, with Shift held when asked, and one frame
  // more for what follows from it (the program asks for that frame at once).
  void tap(int key, bool shift = false) {
    // Shift has to be set before the frame that sees the key go down, and it is dropped straight
    // after that frame so that it does not colour later keys.
    ImGui::GetIO().KeyShift = shift;
    h.tap_key(key);
    frame();
    ImGui::GetIO().KeyShift = false;
    frame();
    frame();
  }
  void click(const Rect& rect) {
    // The rect comes from an earlier frame, so the layout must be at rest or the click goes to a
    // place the widget has left.
    h.click_at(rect.centre(), [&] { frame(); });
  }
  // The id of the widget the log says holds focus; "" when none.
  std::string focused() const {
    const WidgetRecord* r = h.log().focused();
    return r != nullptr ? r->id : "";
  }
  // Gives the focused id after each step and not the one at the start, so the list has exactly
  // `steps` entries.
  std::vector<std::string> tabbing(int steps, bool backwards) {
    std::vector<std::string> seen;
    for (int i = 0; i < steps; ++i) {
      tap(kTab, backwards);
      seen.push_back(focused());
    }
    return seen;
  }
  // Public, so that tests can read the log and send requests to the Gui; it is declared before the
  // draw function, and both are ready when the constructor draws.
  HeadlessFrame h{{600.0f, 400.0f}};

 private:
  std::function<void(Gui&)> draw_;
};

TEST(FocusFrames, TabFollowsReadingOrderRegionByRegionBothWaysAndSkipsDisabledControls) {
  struct Case {
    bool rtl;
    std::vector<std::string> forwards;
  };
  // The status bar is drawn before the central panel, yet comes last; right to left, a row's
  // first control is the one at its right end.
  for (const Case& c : {Case{false, {"menu", "tool-1", "tool-2", "pane", "page", "status", "menu"}},
                        Case{true, {"menu", "tool-1", "tool-2", "pane", "page", "status", "menu"}}}) {
    Rect tool_1;
    Keys keys([&](Gui& gui) {
      // The direction is set in each frame, along with the row direction and the side of the pane,
      // so the whole window is mirrored together.
      gui.set_reading_rtl(c.rtl);
      gui.top_panel("header", {}, [](Ui& ui) { button(ui, "menu"); });
      gui.top_panel("toolbar", {}, [&](Ui& ui) {
        ui.row(c.rtl, [&](Ui& row) {
          tool_1 = button(row, "tool-1").rect;
          button(row, "tool-2");
          // The disabled button follows tool-2 in the row, so a Tab order that did not skip it
          // would show tool-off before pane.
          row.enable_scope(false, [](Ui& off) { button(off, "tool-off"); });
        });
      });
      gui.bottom_panel("status", {}, [](Ui& ui) { button(ui, "status"); });
      gui.side_panel("pane", c.rtl ? PanelSide::Right : PanelSide::Left, {}, [](Ui& ui) { button(ui, "pane"); });
      gui.central_panel("page", [](Ui& ui) { button(ui, "page"); });
    });
    EXPECT_EQ(keys.focused(), "") << "nothing holds focus at the start";
    // There are six enabled controls, so the seventh Tab wraps round to menu. Going backwards from
    // there starts with status and ends on menu again.
    EXPECT_EQ(keys.tabbing(7, false), c.forwards) << (c.rtl ? "rtl" : "ltr");
    const std::vector<std::string> backwards = keys.tabbing(6, true);
    EXPECT_EQ(backwards, (std::vector<std::string>{"status", "page", "pane", "tool-2", "tool-1", "menu"}));
    // From menu, two Tabs pass tool-1 and reach tool-2.
    keys.tap(kTab);
    keys.tap(kTab);
    EXPECT_EQ(keys.focused(), "tool-2");
    const Rect tool_2 = keys.h.record("tool-2").rect;
    // In a right-to-left row tool-2 must lie left of tool-1, otherwise it must not; one comparison
    // covers both. The Tab order stays the same in the two cases.
    EXPECT_EQ(c.rtl, tool_2.right < tool_1.left) << "the second control lies towards the end edge";
  }
}

TEST(FocusFrames, ReturnAndSpaceClickTheFocusedControlOnceAndATextFieldKeepsThem) {
  int clicks = 0;
  std::string text;
  Keys keys([&](Gui& gui) {
    gui.central_panel("page", [&](Ui& ui) {
      if (button(ui, "ok").clicked) ++clicks;
      ui.text_field("name", text);
    });
  });
  // Nothing has focus yet, so this shows that Return does not fall through to the first button.
  keys.tap(kEnter);
  EXPECT_EQ(clicks, 0) << "nothing focused, nothing clicked";
  keys.tap(kTab);
  EXPECT_EQ(keys.focused(), "ok");
  keys.tap(kEnter);
  // A tap runs several frames, so a count of exactly one also rules out a click repeated while the
  // key is down or when it is released.
  EXPECT_EQ(clicks, 1);
  keys.tap(kSpace);
  EXPECT_EQ(clicks, 2);
  keys.tap(kTab);
  EXPECT_EQ(keys.focused(), "name");
  const WidgetRecord field = keys.h.record("name");
  EXPECT_EQ(field.role, WidgetRole::TextField);
  EXPECT_EQ(field.tone, "focused") << "focus by Tab gives the field the keyboard";
  // The characters are queued as typed text, and the tap then sends Space as a key. Both arrive
  // together, as from a real keyboard, so the field must take the text while the ok button ignores
  // the key.
  ImGui::GetIO().AddInputCharactersUTF8("a b");
  keys.tap(kSpace);
  keys.frame();
  EXPECT_EQ(text, "a b");
  EXPECT_EQ(keys.h.record("name").value, "a b");
  EXPECT_EQ(clicks, 2) << "Space in the field types, it clicks nothing";
  // The field is the last control on the page, so Tab wraps to the first.
  keys.tap(kTab);
  EXPECT_EQ(keys.focused(), "ok") << "Tab leaves the field";
  EXPECT_EQ(keys.h.record("name").tone, "text-field");
}

TEST(FocusFrames, FocusMarkShowsAfterKeysOnlyAndAClickMovesFocusWithoutIt) {
  Keys keys([&](Gui& gui) {
    gui.central_panel("page", [&](Ui& ui) {
      button(ui, "one");
      button(ui, "two");
    });
  });
  // The click comes first, so the mark is shown to be off with focus already set; the Shift+Tab
  // after it then has to start from the clicked button and turn the mark on.
  keys.click(keys.h.record("two").rect);
  EXPECT_EQ(keys.focused(), "two");
  EXPECT_FALSE(keys.h.gui().focus_visible()) << "a click shows no mark";
  keys.tap(kTab, true);
  EXPECT_EQ(keys.focused(), "one") << "Shift+Tab goes on from the clicked control";
  EXPECT_TRUE(keys.h.gui().focus_visible());
}

TEST(FocusFrames, AModalPanelKeepsFocusInsideAndGivesItBackToItsOpener) {
  bool open = false;
  Keys keys([&](Gui& gui) {
    gui.central_panel("page", [&](Ui& ui) {
      button(ui, "before");
      if (button(ui, "open").clicked) open = true;
      button(ui, "after");
    });
    // The modal comes after the page in the same frame, so it appears in the very frame in which
    // the click on "open" sets the flag.
    if (open) {
      gui.modal("dialog", {}, [&](Ui& ui) {
        button(ui, "first");
        if (button(ui, "close").clicked) open = false;
      });
    }
  });
  keys.tap(kTab);
  keys.tap(kTab);
  ASSERT_EQ(keys.focused(), "open");
  keys.tap(kEnter);
  ASSERT_TRUE(open);
  EXPECT_EQ(keys.focused(), "first") << "focus goes into the dialog";
  // From first, three Tabs give close, first, close: the two controls wrap without reaching the
  // page behind. Two steps back end on close again, which the next Return presses.
  EXPECT_EQ(keys.tabbing(3, false), (std::vector<std::string>{"close", "first", "close"}));
  EXPECT_EQ(keys.tabbing(2, true), (std::vector<std::string>{"first", "close"}));
  keys.tap(kEnter);
  EXPECT_FALSE(open);
  EXPECT_EQ(keys.focused(), "open") << "back to the control that opened it";
}

// A menu bar of three titles; File holds an entry and a submenu.
class MenuBar : public ::testing::Test {
 protected:
  // The function reads rtl in every frame and reports through chosen and escape_seen, so a test
  // sets up and checks the bar by way of these members alone.
  MenuBar()
      : keys([this](Gui& gui) {
          gui.top_panel("menus", {}, [&](Ui& ui) {
            ui.row(rtl, [&](Ui& row) {
              const Response file = button(row, "File");
              // The title's response is what the menu hangs on. The flag after it is false for the
              // menus of the titles and true for the submenu.
              row.popup_menu("file-menu", file, false, rtl, [&](Ui& menu) {
                menu.column(rtl, [&](Ui& column) {
                  if (button(column, "Reload").clicked) chosen.push_back("Reload");
                  const Response recent = button(column, "Recent");
                  // The submenu is drawn inside the File menu's column, so it can only be on
                  // screen while the File menu is.
                  column.popup_menu("recent-menu", recent, true, rtl, [&](Ui& sub) {
                    if (button(sub, "one.txt").clicked) {
                      chosen.push_back("one.txt");
                      // This is the one entry here that asks for the menu to close; Reload and
                      // Zoom only note that they were chosen.
                      sub.close_menu();
                    }
                  });
                });
              });
              const Response view = button(row, "View");
              row.popup_menu("view-menu", view, false, rtl, [&](Ui& menu) {
                if (button(menu, "Zoom").clicked) chosen.push_back("Zoom");
              });
              const Response help = button(row, "Help");
              row.popup_menu("help-menu", help, false, rtl, [&](Ui& menu) { button(menu, "About"); });
            });
          });
          gui.central_panel("page", [&](Ui& ui) {
            button(ui, "page");
            // Once set, this stays set. It is read by the page beneath the menus, so it shows
            // whether an Escape meant for a popup also got through to the views.
            escape_seen = escape_seen || ui.gui().key_pressed(Key::Escape);
          });
        }) {}

  bool shown(std::string_view id) const { return keys.h.log().find(id) != nullptr; }
  // Opening or closing a popup and moving focus with it can take more than the frames of one tap,
  // so the tests add these before they look.
  void settle() {
    for (int i = 0; i < 3; ++i) keys.frame();
  }

  bool rtl = false;
  std::vector<std::string> chosen;
  bool escape_seen = false;
  // Declared last on purpose: its constructor draws a frame at once, and the function then uses
  // rtl, chosen and escape_seen, which have to be initialised by that time.
  Keys keys;
};

TEST_F(MenuBar, F10FocusesTheBarArrowsWalkTheTitlesAndEntriesAndEscapeClosesTheInnermostFirst) {
  keys.tap(kF10);
  EXPECT_EQ(keys.focused(), "File");
  keys.tap(kRight);
  EXPECT_EQ(keys.focused(), "View");
  keys.tap(kLeft);
  EXPECT_EQ(keys.focused(), "File");
  keys.tap(kDown);
  settle();
  ASSERT_TRUE(shown("Reload")) << "Down opens the menu";
  EXPECT_EQ(keys.focused(), "Reload");
  keys.tap(kDown);
  EXPECT_EQ(keys.focused(), "Recent");
  // Recent has a submenu, so the same key that moved between titles in the bar goes into that
  // submenu here.
  keys.tap(kRight);
  settle();
  ASSERT_TRUE(shown("one.txt")) << "Right opens the submenu";
  EXPECT_EQ(keys.focused(), "one.txt");
  // Two popups are open now. Each Escape takes away one of them and puts focus on the control it
  // hung on, first Recent and then File.
  keys.tap(kEscape);
  settle();
  EXPECT_FALSE(shown("one.txt"));
  EXPECT_TRUE(shown("Reload")) << "one Escape closes the submenu only";
  EXPECT_EQ(keys.focused(), "Recent");
  keys.tap(kEscape);
  settle();
  EXPECT_FALSE(shown("Reload"));
  EXPECT_EQ(keys.focused(), "File");
  // Both Escapes so far have closed a popup, so the page must not have seen either. The third
  // meets no popup and has to get through.
  EXPECT_FALSE(escape_seen) << "an Escape that closed a popup closes nothing else";
  keys.tap(kEscape);
  EXPECT_TRUE(escape_seen) << "with no popup open, Escape is the views' again";
}

TEST_F(MenuBar, AltAloneFocusesTheBarAndAltWithAnotherKeyDoesNot) {
  constexpr int kLeftAlt = 342;
  constexpr int kRightAlt = 346;
  const auto focus_page = [&] {
    // The bar and the page hold four controls, so eight Tabs reach the page from any of them; the
    // limit keeps a broken Tab order from looping for ever.
    for (int i = 0; i < 8 && keys.focused() != "page"; ++i) keys.tap(kTab);
    ASSERT_EQ(keys.focused(), "page");
  };
  for (const int alt : {kLeftAlt, kRightAlt}) {
    // Each round starts from the page, because after the first Alt focus is already on File and
    // the second would prove nothing.
    focus_page();
    keys.tap(alt);
    EXPECT_EQ(keys.focused(), "File") << "Alt " << alt << " pressed and released alone";
    EXPECT_TRUE(keys.h.gui().focus_visible());
    EXPECT_FALSE(shown("Reload")) << "and opens no menu";
  }
  // Alt held while another key goes down and up is a chord, not Alt alone.
  focus_page();
  ImGuiIO& io = ImGui::GetIO();
  // tap() lets go of a key before another can go down, so the chord is set by hand. ImGui keeps
  // the key itself and the Alt modifier apart, so both are set and both cleared.
  io.KeysDown[kLeftAlt] = true;
  io.KeyAlt = true;
  keys.frame();
  io.KeysDown[kEnter] = true;
  keys.frame();
  io.KeysDown[kEnter] = false;
  keys.frame();
  io.KeysDown[kLeftAlt] = false;
  io.KeyAlt = false;
  settle();
  EXPECT_EQ(keys.focused(), "page");
}

TEST_F(MenuBar, ReturnChoosesAnEntryInASubmenuAndTheMenusClose) {
  // F10 focuses File, Return opens it on Reload, Down goes to Recent and Right into the submenu,
  // so the last Return lands on one.txt.
  keys.tap(kF10);
  keys.tap(kEnter);
  settle();
  keys.tap(kDown);
  keys.tap(kRight);
  settle();
  keys.tap(kEnter);
  settle();
  // Comparing the whole list shows that the entry was chosen once and that the Return which opened
  // the menu did not also choose Reload.
  EXPECT_EQ(chosen, (std::vector<std::string>{"one.txt"}));
  EXPECT_FALSE(shown("one.txt"));
  EXPECT_FALSE(shown("Reload"));
}

TEST_F(MenuBar, RightToLeftTheArrowsAreMirrored) {
  // Set after construction, so the first frame was drawn left to right; the frames of settle()
  // redraw the bar mirrored before any key is sent.
  rtl = true;
  settle();
  keys.tap(kF10);
  EXPECT_EQ(keys.focused(), "File");
  keys.tap(kLeft);
  EXPECT_EQ(keys.focused(), "View") << "the next title lies to the left";
  // Right leads back from View to File, so the Return after it opens the menu that has the
  // submenu.
  keys.tap(kRight);
  keys.tap(kEnter);
  settle();
  keys.tap(kDown);
  keys.tap(kLeft);
  settle();
  EXPECT_TRUE(shown("one.txt")) << "Left goes into a submenu";
  keys.tap(kRight);
  settle();
  EXPECT_FALSE(shown("one.txt")) << "and Right back out of it";
  EXPECT_TRUE(shown("Reload"));
}

TEST_F(MenuBar, AfterEscapeOrWithAMenuOpenOneClickOnAnotherTitleOpensIt) {
  // In the first round Escape closes the File menu before View is clicked; in the second the menu
  // is still open, so one click has to close it and open the other.
  for (const bool escape_first : {true, false}) {
    keys.click(keys.h.record("File").rect);
    settle();
    ASSERT_TRUE(shown("Reload"));
    if (escape_first) {
      keys.tap(kEscape);
      settle();
      EXPECT_FALSE(shown("Reload")) << "Escape closes the open menu";
    }
    keys.click(keys.h.record("View").rect);
    settle();
    EXPECT_TRUE(shown("Zoom")) << (escape_first ? "the click after Escape is not lost" : "one click switches menus");
    EXPECT_FALSE(shown("Reload"));
    // Closes the View menu, so that the next round starts with no popup open.
    keys.tap(kEscape);
    settle();
    EXPECT_FALSE(shown("Zoom"));
  }
}

TEST(FocusFrames, ArrowsMoveWithinAGroupByRowsAndColumnsAndTheContextKeyOpensACardsMenu) {
  int menu_opened = 0;
  Keys keys([&](Gui& gui) {
    gui.central_panel("page", [&](Ui& ui) {
      // Two rows of two cards; each card holds a "..." button that opens its menu.
      for (int i = 0; i < 4; ++i) {
        // i % 2 gives the column and i / 2 the row: card 3 starts at 20 + 120 = 140 and 20 + 90 =
        // 110, so it is below card 1 and to the right of card 2.
        const Rect cell = Rect::from_min_size({20.0f + 120.0f * (i % 2), 20.0f + 90.0f * (i / 2)}, {100.0f, 80.0f});
        // The four cards use the same inner ids "card" and "more"; the index in the scope keeps
        // their identities apart.
        ui.id_scope(std::to_string(i), [&](Ui& card) {
          // Only the surface is in the group. The "..." button is drawn outside it, so the arrows
          // go from card to card and Tab reaches the button.
          card.focus_group("cards", [&](Ui& group) {
            const Response surface = group.backdrop("card", cell);
            WidgetRecord record;
            record.id = "card-" + std::to_string(i);
            record.role = WidgetRole::Button;
            group.record(surface, record);
          });
          const Response more =
              card.interact("more", Rect::from_min_size(cell.min() + Vec2{70, 50}, {24, 24}), Sense::Click);
          WidgetRecord record;
          record.id = "more-" + std::to_string(i);
          record.role = WidgetRole::Button;
          card.record(more, record);
          // Names this button as the one that the context-menu key presses for the card, so the
          // key shows up as an ordinary click in menu_opened.
          card.context_menu_opener(more);
          if (more.clicked) ++menu_opened;
        });
      }
    });
  });
  keys.tap(kTab);
  EXPECT_EQ(keys.focused(), "card-0");
  keys.tap(kTab);
  EXPECT_EQ(keys.focused(), "more-0") << "a card, then its own buttons";
  // Goes back from the button to card-0, since the arrow moves that follow start from a card.
  keys.tap(kTab, true);
  keys.tap(kRight);
  EXPECT_EQ(keys.focused(), "card-1");
  keys.tap(kDown);
  EXPECT_EQ(keys.focused(), "card-3");
  keys.tap(kLeft);
  // From card-3 in the second row, Left gives card-2 in the first column; a further Left must not
  // wrap or jump to the row above.
  EXPECT_EQ(keys.focused(), "card-2");
  keys.tap(kLeft);
  EXPECT_EQ(keys.focused(), "card-2") << "nothing further that way";
  keys.tap(kMenuKey);
  EXPECT_EQ(menu_opened, 1);
  EXPECT_EQ(keys.focused(), "more-2");
  // The key moved focus to more-2, so Shift+Tab returns to the card before the second shortcut is
  // tried.
  keys.tap(kTab, true);
  keys.tap(kF10, true);
  EXPECT_EQ(menu_opened, 2) << "Shift+F10 too";
}

TEST(FocusFrames, TheWidgetLogNamesWidgetsStablyAndFocusAndActivationCanBeAskedFor) {
  int clicks = 0;
  bool second_page = false;
  Keys keys([&](Gui& gui) {
    gui.central_panel("page", [&](Ui& ui) {
      // Drawn above the two others when switched on, so it shifts both their place and their
      // position in the log.
      if (second_page) button(ui, "extra");
      ui.id_scope("a", [&](Ui& a) { button(a, "same"); });
      ui.id_scope("b", [&](Ui& b) {
        if (button(b, "same").clicked) ++clicks;
      });
    });
  });
  // A copy of the records, because the frames that follow replace what the log holds.
  const std::vector<WidgetRecord> first = keys.h.log().records();
  ASSERT_EQ(first.size(), 2u);
  EXPECT_NE(first[0].uid, first[1].uid) << "the id path tells them apart";
  second_page = true;
  keys.frame();
  const WidgetRecord* moved = keys.h.log().find_uid(first[1].uid);
  ASSERT_NE(moved, nullptr) << "the same uid when other widgets come and go";
  // The rect has changed, so the uid was matched on a widget that did move and not on an unchanged
  // layout.
  EXPECT_NE(moved->rect, first[1].rect);

  // A request is carried out by the next frame, so a frame has to run before focus is read. It
  // names the second "same", the only one that counts clicks.
  keys.h.gui().request_focus(first[1].uid);
  keys.frame();
  EXPECT_EQ(keys.h.gui().focused_uid(), first[1].uid);
  EXPECT_TRUE(keys.h.log().find_uid(first[1].uid)->focused);
  keys.h.gui().request_activation(first[1].uid);
  keys.frame();
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(keys.h.log().find_uid(first[1].uid)->clicked);
  // Another frame without a new request shows that an activation is used up and does not click
  // again.
  keys.frame();
  EXPECT_EQ(clicks, 1) << "once";
}

// A card as the library draws one: its surface, then its main button, which gives way to Pause
// once pressed, and its "..." button with a menu whose entry opens a dialog. A header button
// comes first in the window.
class CardFocus : public ::testing::Test {
 protected:
  // Draws header, card, the button after it and, when open, the dialog. The flags decide what each
  // frame shows, and since the dialog is drawn last, an entry that sets open directly brings it up
  // in the same frame.
  CardFocus()
      : keys([this](Gui& gui) {
          // A dialog asked for in the last frame opens in this one.
          if (std::exchange(asked, false)) open = true;
          gui.top_panel("header", {}, [&](Ui& ui) { button(ui, "header"); });
          gui.central_panel("page", [&](Ui& ui) {
            ui.accessible_container(WidgetRole::Group, "card", "Notes", [&](Ui& card) {
              const Rect r = Rect::from_min_size(card.cursor(), {300.0f, 120.0f});
              const Response surface = card.backdrop("surface", r);
              WidgetRecord record;
              record.id = "surface";
              record.role = WidgetRole::Button;
              card.record(surface, record);
              // The row is a strip 30 points high along the bottom of the card, 10 points in from
              // its edges, and it lies over the surface.
              card.row_at({r.left + 10, r.bottom - 40, r.right - 10, r.bottom - 10}, false, [&](Ui& row) {
                if (installing) {
                  // Pause and Install have different keys and so different identities, though they
                  // stand in the same place. Focus cannot carry over by id when one replaces the
                  // other; the toolkit has to hand it on.
                  row.keyed("pause", [&](Ui& k) { button(k, "pause"); });
                } else if (row.keyed("install", [&](Ui& k) { return button(k, "install"); }).clicked) {
                  // Set after Install has been drawn, so Pause first appears in the next frame.
                  installing = true;
                }
                const Response more = button(row, "more", {30.0f, 24.0f});
                row.context_menu_opener(more);
                if (more.clicked) ++menus_opened;
                row.popup_menu("card-menu", more, false, false, [&](Ui& menu) {
                  if (button(menu, "release-notes").clicked) {
                    // The two branches differ by one frame: open shows the dialog while the menu
                    // is still closing, asked leaves a frame in which neither the menu's entry nor
                    // the dialog need hold focus.
                    if (dialog_next_frame) {
                      asked = true;
                    } else {
                      open = true;
                    }
                    menu.close_menu();
                  }
                });
              });
            });
            if (button(ui, "after").clicked) ++after_clicks;
          });
          if (open) {
            gui.modal("notes", {}, [&](Ui& ui) {
              button(ui, "notes-first");
              if (button(ui, "notes-close").clicked) open = false;
            });
          }
        }) {}

  void settle() {
    for (int i = 0; i < 3; ++i) keys.frame();
  }
  // Looks the widget up in the last frame's log, so it must have been drawn there.
  std::uint64_t uid(std::string_view id) const { return keys.h.record(id).uid; }

  bool installing = false;
  bool open = false;
  bool asked = false;
  bool dialog_next_frame = false;
  int menus_opened = 0;
  int after_clicks = 0;
  // Last again, since its constructor runs the function, which reads and clears the flags above.
  Keys keys;
};

TEST_F(CardFocus, WhenTheFocusedButtonGivesWayFocusGoesToTheOneInItsPlaceAndTabGoesOnFromThere) {
  // The three Tabs pass the header button and the card's surface before they reach Install.
  ASSERT_TRUE(keys.tabbing(3, false).back() == "install");
  keys.tap(kEnter);
  ASSERT_TRUE(installing);
  EXPECT_EQ(keys.focused(), "pause") << "Install gave way to Pause in the same place";
  EXPECT_TRUE(keys.h.gui().focus_visible());
  keys.tap(kTab);
  EXPECT_EQ(keys.focused(), "more") << "Tab goes on from Pause, not from the window's start";
}

TEST_F(CardFocus, ADialogChosenFromTheCardsMenuTakesFocusAndGivesItBackToTheMenusButton) {
  for (const bool next_frame : {false, true}) {
    SCOPED_TRACE(next_frame ? "the dialog drawn a frame after the entry" : "the dialog drawn with the entry");
    dialog_next_frame = next_frame;
    // Focus is put on the button directly, so the Return that follows opens the menu in both
    // rounds from the same place.
    keys.h.gui().request_focus(uid("more"));
    keys.frame();
    keys.tap(kEnter);
    settle();
    ASSERT_EQ(keys.focused(), "release-notes") << "the menu took focus";
    keys.tap(kEnter);
    settle();
    ASSERT_TRUE(open);
    EXPECT_EQ(keys.focused(), "notes-first") << "focus went into the dialog, not back behind it";
    // With two controls in the dialog, two Tabs come back to notes-first; the page behind is never
    // reached.
    EXPECT_EQ(keys.tabbing(2, false), (std::vector<std::string>{"notes-close", "notes-first"}));
    // Noted just before the dialog is closed by Return, as focus goes back to a button that the
    // same key press could trigger.
    const int opened = menus_opened;
    keys.tap(kTab);
    keys.tap(kEnter);
    settle();
    EXPECT_FALSE(open);
    EXPECT_EQ(menus_opened, opened) << "the Return that closed the dialog opened no menu";
    EXPECT_EQ(keys.focused(), "more") << "focus is back on the button whose menu opened the dialog";
    EXPECT_TRUE(keys.h.gui().focus_visible());
  }
}

TEST_F(CardFocus, NothingBeneathAnOpenDialogCanBeActivatedOrFocusedByTheMenuBarKey) {
  // Opened by its flag and not from a control, so there is no earlier focus to give back.
  open = true;
  settle();
  ASSERT_EQ(keys.focused(), "notes-first");
  // The page is still drawn and logged beneath the dialog, so the uid is valid; the request must
  // fail because of the dialog and not because the widget is unknown.
  keys.h.gui().request_activation(uid("after"));
  settle();
  EXPECT_EQ(after_clicks, 0) << "a request to activate a control beneath the dialog";
  EXPECT_EQ(keys.focused(), "notes-first");
  keys.h.gui().request_focus(uid("more"));
  // Whether or not the request moves focus, the keys that follow must open no menu behind the
  // dialog.
  keys.frame();
  keys.tap(kEnter);
  settle();
  EXPECT_EQ(menus_opened, 0) << "Return on a control beneath the dialog";
  EXPECT_EQ(keys.h.log().find("release-notes"), nullptr) << "no menu opened over the dialog";
  keys.tap(kMenuKey);
  EXPECT_EQ(menus_opened, 0) << "the context-menu key beneath the dialog";
  keys.tap(kTab);
  EXPECT_EQ(keys.focused(), "notes-first") << "Tab takes focus back into the dialog";
  open = false;
  settle();
  // The counter-check: the same request now succeeds, so the zero above was due to the open
  // dialog.
  keys.h.gui().request_activation(uid("after"));
  settle();
  EXPECT_EQ(after_clicks, 1) << "with the dialog gone, the same request";
}

TEST_F(CardFocus, TheContextMenuKeyOnAnyControlOfTheCardOpensItsMenu) {
  // Neither of the two is the menu's own button, so the key has to find that button through the
  // card they stand in.
  for (const char* from : {"surface", "install"}) {
    const int opened = menus_opened;
    keys.h.gui().request_focus(uid(from));
    keys.frame();
    keys.tap(kF10, true);
    settle();
    EXPECT_EQ(menus_opened, opened + 1) << "Shift+F10 on " << from;
    EXPECT_NE(keys.h.log().find("release-notes"), nullptr) << "the card's menu is open";
    // The menu is closed before the next round, which needs to see a fresh opening to count one
    // more.
    keys.tap(kEscape);
    settle();
  }
  // This button is drawn after the card's container has ended, so no menu opener belongs to it.
  keys.h.gui().request_focus(uid("after"));
  keys.frame();
  const int opened = menus_opened;
  keys.tap(kMenuKey);
  EXPECT_EQ(menus_opened, opened) << "a control outside the card";
}

TEST(FocusFrames, AnActivationOfAControlThatIsGoneLeavesFocusWhereItWas) {
  bool shown = true;
  Keys keys([&](Gui& gui) {
    gui.central_panel("page", [&](Ui& ui) {
      button(ui, "one");
      if (shown) button(ui, "two");
    });
  });
  // The uid is kept as a number, because the record itself is gone from the log once the button is
  // no longer drawn.
  const std::uint64_t two = keys.h.record("two").uid;
  keys.tap(kTab);
  ASSERT_EQ(keys.focused(), "one");
  shown = false;
  // A frame without the button runs before the request, so the request names a widget that the
  // latest frame did not have.
  keys.frame();
  keys.h.gui().request_activation(two);
  keys.frame();
  // The second frame would catch a loss of focus that only shows one frame after the request was
  // handled.
  keys.frame();
  EXPECT_EQ(keys.focused(), "one") << "the focus ring stays";
}

}  // namespace
}  // namespace tolvane::ui
