// The chrome in headless frames on a recording backend: every menu entry and toolbar button is
// clicked through the rectangles of the widget log and the request, setting or hook it reaches
// is checked; the header's buttons, the status bar's texts, the toasts and the navigation pane
// are driven the same way.

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include "ui/kes_about/machine_report_model.h"

#include <functional>
#include <string>
#include <vector>

#include "../chrome_test_frame.h"
#include "../model/app_test_fixture.h"
#include "headless_frame.h"
#include "painted_glyphs.h"
#include "testsupport/recording_platform.h"
#include "ui/app/seen_key.h"
#include "ui/kes_navigation/navigation_view.h"
#include "ui/views/header/header_view.h"
#include "ui/views/menu_bar/menu_bar_model.h"
#include "ui/views/menu_bar/menu_bar_view.h"
#include "ui/views/status_bar/status_bar_view.h"
#include "ui/views/toasts/toasts_view.h"
#include "ui/views/toolbar/toolbar_view.h"

namespace tolvane::ui {
namespace {

using testing::HeadlessFrame;

// At namespace scope because ImGui takes its clipboard callback as a plain function pointer, and a
// lambda with captures can't become one.
std::string clipboard;  // what the frames put on ImGui's clipboard

// Fixture for tests that change `app` directly, draw frames and read the widget log. Clicks and
// hovers aim at rectangles the last frame logged, so a widget must have been drawn before it can
// be found; that is why the tests settle first.
class ChromeFrame : public testing::AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    Settings settings = default_settings();
    settings.kesmark.automatic_checks = AutoCheck::Off;
    app = make_app(settings);
    // GetIO needs a current ImGui context; members such as `h` are constructed before SetUp runs,
    // so this can't be done any earlier than they are.
    ImGui::GetIO().SetClipboardTextFn = [](void*, const char* text) { clipboard = text; };
    clipboard.clear();
  }

  // Runs draw_chrome with no update_frame before it, so what a test writes into `app` is what the
  // next frame draws.
  void frame() {
    h.frame_gui([&](Gui& gui) { testing::draw_chrome(gui, app, hooks); });
  }
  // Panels take their measured sizes from the frame before, so the first frames move things.
  void settle() {
    for (int i = 0; i < 3; ++i) frame();
  }
  // Looks for the id first and for the label after that. A missing widget fails the test without
  // stopping it: the caller gets an empty static record instead of a null pointer. The reference
  // otherwise points into the log, so copy a rectangle before drawing another frame.
  const WidgetRecord& find(std::string_view id) {
    const WidgetRecord* record = h.log().find(id);
    if (record == nullptr) record = h.log().find_label(id);
    static const WidgetRecord none;
    EXPECT_NE(record, nullptr) << "no widget " << id;
    return record != nullptr ? *record : none;
  }
  // The second frame lets something the hover opened, such as a submenu, be drawn and logged
  // before the next lookup.
  void hover(std::string_view id) {
    h.move_pointer(find(id).rect.centre());
    frame();
    frame();
  }
  // The rectangle's centre is worked out before click_at draws anything, so the click lands where
  // the widget last was. The frame after it logs the state the click left behind.
  void click(std::string_view id) {
    h.click_at(find(id).rect.centre(), [&] { frame(); });
    frame();
  }
  // A key pressed for one frame, then released for one.
  void press(int key) {
    h.tap_key(key);
    frame();
    frame();
  }
  // Opens the menu path's titles and submenus, then clicks its last entry.
  void choose(const std::vector<std::string_view>& path) {
    click(path[0]);
    // Only the middle entries are hovered. {"File", "Quit"} skips the loop; {"View", "Theme",
    // "Dark"} clicks View, hovers Theme, then clicks Dark.
    for (std::size_t i = 1; i + 1 < path.size(); ++i) hover(path[i]);
    click(path.back());
  }

  // With true the window controls are widgets in the log and can be clicked; with false they
  // aren't logged. The hook keeps its own copy of the flag, since it is called after this function
  // has returned.
  void platform_draws_frame(bool own) {
    hooks.draws_window_frame = [own] { return own; };
  }

  // An update from 1.0.0 to 2.0.0 of the app.
  void offer_update(const std::string& id) {
    AppRow* row = find_app_row(app.apps, id);
    // A failed ASSERT leaves only this helper; the calling test goes on without the update.
    ASSERT_NE(row, nullptr);
    // An installed version older than the found release is what makes the row count as an update.
    // For "photo" the release's file is photo-2.0.0-windows-x64.msi.
    row->install_state_known = true;
    row->installed = testing::installed_at("1.0.0");
    row->check = native::CheckFound{testing::release_with("2.0.0", {id + "-2.0.0-windows-x64.msi"})};
  }

  // The toast test computes its expected corner from this size, so change both together.
  HeadlessFrame h{{1120.0f, 760.0f}};
  LauncherApp app;
  // Declared before `hooks`, which is initialised from it; members are built in the order of
  // declaration.
  testsupport::RecordingPlatform platform;
  PlatformHooks hooks = platform.hooks();
};

TEST_F(ChromeFrame, FileMenuEntries) {
  settle();
  // Reading the requests also empties them, so each later comparison sees only what came after the
  // previous call.
  sent();
  choose({"File", "Refresh catalog"});
  EXPECT_EQ(sent(), (std::vector<std::string>{"Refresh:force", "ScanInstalled"}));
  EXPECT_EQ(h.log().find("Refresh catalog"), nullptr) << "the menu closed";
  choose({"File", "Open downloads folder"});
  EXPECT_EQ(sent(), (std::vector<std::string>{"DownloadCache:1"}));
  choose({"File", "Quit"});
  // Quitting goes through a platform hook; the empty list below shows that the backend is asked
  // nothing.
  EXPECT_EQ(platform.quit_requests, 1);
  EXPECT_EQ(sent(), (std::vector<std::string>{}));
}

// The shortcut beside "Refresh catalog" is centred on the entry, in both directions.
TEST_F(ChromeFrame, TheRefreshShortcutSitsOnItsEntrysLine) {
  for (const char* code : {"en", "ar"}) {
    SCOPED_TRACE(code);
    set_language(*language_by_code(code));
    settle();
    click(tr("File"));
    frame();
    // The entry is looked up by its translated text, the shortcut by the same "Ctrl+R" in both
    // languages.
    const Rect entry = find(tr("Refresh catalog")).rect;
    const Rect shortcut = find("Ctrl+R").rect;
    EXPECT_NEAR(shortcut.centre().y, entry.centre().y, 0.5f);
    click(tr("File"));  // closes it again
  }
  // set_language changes what tr() returns beyond this test, so English is put back for the tests
  // that follow.
  set_language(*language_by_code("en"));
}

TEST_F(ChromeFrame, ViewMenuSubmenusAndTheCheckBox) {
  settle();
  // The entry reads "List" but the setting's value is ViewMode::Table.
  choose({"View", "Layout", "List"});
  EXPECT_EQ(app.settings.view, ViewMode::Table);
  choose({"View", "Layout", "Grid"});
  EXPECT_EQ(app.settings.view, ViewMode::Grid);
  choose({"View", "Theme", "Dark"});
  EXPECT_EQ(app.settings.theme, ThemeChoice::Dark);
  choose({"View", "Theme", "Light"});
  EXPECT_EQ(app.settings.theme, ThemeChoice::Light);
  choose({"View", "Theme", "System"});
  EXPECT_EQ(app.settings.theme, ThemeChoice::System);
  // The entry toggles, so the pane must start visible; otherwise the first click would show it and
  // the expectations below would be reversed.
  ASSERT_TRUE(app.settings.kesmark.navigation_visible);
  choose({"View", "Navigation pane"});
  EXPECT_FALSE(app.settings.kesmark.navigation_visible);
  EXPECT_EQ(h.log().find("Navigation pane"), nullptr) << "the menu closed after the click";
  EXPECT_EQ(h.log().find("kesmark-pane-search"), nullptr) << "the pane is gone";
  choose({"View", "Navigation pane"});
  EXPECT_TRUE(app.settings.kesmark.navigation_visible);
  choose({"View", "Language", "English"});
  EXPECT_EQ(app.settings.language, "en");
  // The escapes spell Arabic's own name for itself, which is how the entry is found; the setting
  // receives the code "ar".
  choose({"View", "Language", "\u0627\u0644\u0639\u0631\u0628\u064A\u0629"});
  EXPECT_EQ(app.settings.language, "ar");
}

// The menus that are on the screen, outermost first.
std::vector<Rect> shown_menus() {
  std::vector<Rect> menus;
  // ImGui stacks open popups from the outermost inwards, which gives the result its order. An
  // entry can have no window until the popup is first drawn, and a new popup stays hidden while
  // its size is measured, so both kinds are skipped.
  for (const ImGuiPopupData& popup : ImGui::GetCurrentContext()->OpenPopupStack) {
    const ImGuiWindow* w = popup.Window;
    if (w != nullptr && w->Active && !w->Hidden)
      menus.push_back(Rect::from_min_size({w->Pos.x, w->Pos.y}, {w->Size.x, w->Size.y}));
  }
  return menus;
}

TEST_F(ChromeFrame, SubmenusOpenBesideTheirMenuWithEntriesAcrossItInBothDirections) {
  for (const char* code : {"en", "ar"}) {
    SCOPED_TRACE(code);
    set_language(*language_by_code(code));
    const bool rtl = std::string_view(code) == "ar";
    settle();
    click(tr("View"));
    hover(tr("Theme"));
    frame();
    const std::vector<Rect> menus = shown_menus();
    ASSERT_EQ(menus.size(), 2u) << "View and its Theme submenu";
    // The order of shown_menus puts the parent first and the submenu second.
    const Rect& view = menus[0];
    const Rect& theme = menus[1];
    // The submenu lies beside the menu, touching its end edge, and covers none of it.
    if (rtl) {
      EXPECT_NEAR(theme.right, view.left, 1.0f);
    } else {
      EXPECT_NEAR(theme.left, view.right, 1.0f);
    }
    // "Language" is the View menu's first entry. If "Theme" sits 50 pixels below it, the submenu
    // must start 50 pixels below the View menu's top; that puts the submenu's first entry level
    // with "Theme".
    EXPECT_NEAR(theme.top, view.top + (find(tr("Theme")).rect.top - find(tr("Language")).rect.top), 1.0f)
        << "its first entry level with its opener";
    // Every entry of a menu is a bar of the same width, inside the menu.
    const float bar = find(tr("Language")).rect.width();
    for (const std::string_view entry : {"Theme", "Layout"})
      EXPECT_NEAR(find(tr(entry)).rect.width(), bar, 0.5f) << entry;
    // Equal widths alone would also pass for entries that are all too narrow, so the bar must also
    // fill the menu between its paddings, to within a pixel.
    EXPECT_GT(bar, view.width() - 2 * ImGui::GetStyle().WindowPadding.x - 1.0f);
    const float sub_bar = find(tr("System")).rect.width();
    for (const std::string_view entry : {"Light", "Dark"}) {
      const Rect rect = find(tr(entry)).rect;
      EXPECT_NEAR(rect.width(), sub_bar, 0.5f) << entry;
      EXPECT_TRUE(rect.left >= theme.left && rect.right <= theme.right) << entry;
    }
    // Sized to its entries: no empty room below the last one.
    EXPECT_NEAR(theme.bottom, find(tr("Dark")).rect.bottom + ImGui::GetStyle().WindowPadding.y, 1.5f);
    // Closes the whole popup stack without handing focus back to a window, so the next language
    // starts with no menu open.
    ImGui::ClosePopupToLevel(0, false);
    frame();
  }
  set_language(kLanguages[0]);
}

TEST_F(ChromeFrame, ToolsMenuOpensTheComputerPageAndCopiesTheReportOnceItArrived) {
  settle();
  choose({"Tools", "This computer\u2026"});
  EXPECT_EQ(app.dialog, (std::optional<Dialog>{dialog::Settings{.show_computer = true}}));
  app.dialog.reset();

  click("Tools");
  EXPECT_FALSE(find("Copy machine report").enabled);
  click("Copy machine report");
  EXPECT_TRUE(clipboard.empty());
  EXPECT_NE(h.log().find("Copy machine report"), nullptr) << "a disabled entry leaves the menu open";

  // Even an empty profile counts as a report that arrived. The menu is still open from before, so
  // the next frame redraws the same entry, now enabled.
  app.computer_report = feed::Profile{};
  frame();
  EXPECT_TRUE(find("Copy machine report").enabled);
  click("Copy machine report");
  EXPECT_EQ(clipboard, profile_report_text(feed::Profile{}).value());
}

TEST_F(ChromeFrame, HelpMenuEntries) {
  settle();
  sent();
  choose({"Help", "Tolvane product page"});
  // Opened pages are recorded by the headless frame, not among the backend requests that sent()
  // returns.
  EXPECT_EQ(h.opened_urls,
            (std::vector<std::string>{localized_product_page(*model::active_profile(), "tolvane", "en").value()}));
  choose({"Help", "Check for Tolvane updates"});
  EXPECT_EQ(sent(), (std::vector<std::string>{"Refresh:force", "ScanInstalled"}));
  choose({"Help", "About Tolvane"});
  EXPECT_EQ(app.dialog, (std::optional<Dialog>{dialog::About{}}));
  app.dialog.reset();

  click("Help");
  EXPECT_FALSE(find("Release notes of the selected app").enabled) << "no drawer open";
  const std::string id = app.apps[0].id();
  // The entry needs an open drawer and a release whose notes can be shown. Both are set while the
  // Help menu stays open, and one frame redraws it.
  app.details_app = id;
  app.apps[0].check = native::CheckFound{testing::release_with("2.0.0")};
  frame();
  EXPECT_TRUE(find("Release notes of the selected app").enabled);
  click("Release notes of the selected app");
  EXPECT_EQ(app.dialog, (std::optional<Dialog>{dialog::ReleaseNotes{id}}));
}

TEST_F(ChromeFrame, ToolbarButtons) {
  settle();
  sent();
  // The number is part of the text the button is found by, so each lookup of "Update all (n)" also
  // checks the count.
  EXPECT_EQ(find("Update all (0)").enabled, false);
  click("Update all (0)");
  EXPECT_EQ(sent(), (std::vector<std::string>{}));
  click("Refresh");
  EXPECT_EQ(sent(), (std::vector<std::string>{"Refresh:force", "ScanInstalled"}));
  click("Settings");
  EXPECT_EQ(app.dialog, (std::optional<Dialog>{dialog::Settings{}}));
  // The button is found by its words, while the text it draws is only the gear sign.
  EXPECT_EQ(find("Settings").text, "\u2699");

  ASSERT_GE(app.apps.size(), 3u);
  offer_update(app.apps[0].id());
  offer_update(app.apps[1].id());
  offer_update(app.apps[2].id());
  // Three updates less one hidden app leaves two: the button's count drops to 2 and only the first
  // and third apps are installed, in row order.
  app.settings.hidden.insert(app.apps[1].id());
  frame();
  click("Update all (2)");
  EXPECT_EQ(sent(), (std::vector<std::string>{"Install:" + app.apps[0].id(), "Install:" + app.apps[2].id()}));
}

TEST_F(ChromeFrame, ToolbarWrapsInANarrowWindow) {
  HeadlessFrame narrow({150.0f, 400.0f});
  const auto draw_narrow = [&](Gui& gui) { toolbar_panel(gui, app); };
  // Drawn twice because the layout may rely on sizes measured in the frame before.
  narrow.frame_gui(draw_narrow);
  narrow.frame_gui(draw_narrow);
  const Rect refresh = narrow.record("Refresh").rect;
  const Rect update_all = narrow.record("Update all (0)").rect;
  EXPECT_GT(update_all.top, refresh.top) << "a second row instead of clipping";
  EXPECT_LE(update_all.right, 150.0f);
}

TEST_F(ChromeFrame, CompactHeaderUnderTheCatalogProfile) {
  platform_draws_frame(false);
  settle();
  EXPECT_NE(h.log().find("Tolvane"), nullptr);
  EXPECT_EQ(h.log().find("Close"), nullptr) << "the platform draws the controls";
  EXPECT_EQ(h.log().find("Grid"), nullptr);
  platform_draws_frame(true);
  frame();
  click("Maximize");
  // Only the newest window command is compared, the one this click caused.
  EXPECT_EQ(h.gui().viewport().take().back(), (ViewportCommand{ViewportCommand::Kind::Maximise}));
  click("Close");
  EXPECT_EQ(h.gui().viewport().take().back(), (ViewportCommand{ViewportCommand::Kind::Close}));
}

TEST_F(ChromeFrame, StatusBarLinesAndTheGithubLimit) {
  settle();
  EXPECT_EQ(find("check-line").label, "Not checked yet");
  const std::int64_t now = backend->unix_now();
  app.settings.last_check = now - 120;
  // 150 s is two and a half minutes and is shown as 2, so the few frames drawn in between don't
  // change the text.
  app.github_limit_until = now + 150;
  frame();
  EXPECT_EQ(find("check-line").label, "Checked 2 min ago");
  // Beside the pane the long text needs more than 70 % of the check area; without it, it fits.
  EXPECT_EQ(find("github-limit").text, "\u00B7 GitHub limit hit; back in 2 min");
  app.settings.kesmark.navigation_visible = false;
  settle();
  EXPECT_EQ(find("github-limit").text, "\u00B7 GitHub's hourly limit was reached; full details return in 2 min");
  EXPECT_NE(h.log().find("Installing for Windows x64"), nullptr);
  click("Website");
  EXPECT_EQ(h.opened_urls.back(), model::active_profile()->site_url);
}

TEST_F(ChromeFrame, ToastsExpireOnTheClockAndLeaveWhenClicked) {
  settle();
  push_toast(app.toasts, h.now(), "first", false);
  push_toast(app.toasts, h.now(), "second", true);
  frame();
  const std::string first_id = "toast-" + std::to_string(app.toasts.at(0).id);
  const Rect first = find(first_id).rect;
  const Rect second = find("toast-" + std::to_string(app.toasts.at(1).id)).rect;
  EXPECT_LT(first.bottom, second.top);
  // The newer toast sits in the bottom corner, 46 pixels above the window's bottom and 20 from its
  // right edge: 714 and 1100 in a window of 1120 by 760. The older one is stacked above it.
  EXPECT_EQ(second.bottom, 760.0f - 46.0f);
  EXPECT_EQ(second.right, 1120.0f - 20.0f);
  click(first_id);
  ASSERT_EQ(app.toasts.size(), 1u);
  EXPECT_EQ(app.toasts[0].text, "second");
  // Frames run at 60 a second: 8 s later the error toast is gone.
  for (int i = 0; i < 8 * 60; ++i) frame();
  EXPECT_TRUE(app.toasts.empty());
}

TEST_F(ChromeFrame, NavigationRowsArrowKeysAndCtrlF) {
  settle();
  click("installed");
  EXPECT_EQ(app.settings.kesmark.selected_navigation, "installed");
  EXPECT_TRUE(find("installed").selected);
  // With the pointer outside the window, a change of row can come only from the key.
  h.move_pointer({-100, -100});
  press(264);  // Down
  EXPECT_EQ(app.settings.kesmark.selected_navigation, "updates");
  // An open dialog keeps the arrow keys from the pane; once it is cleared, the same key moves the
  // selection again.
  app.dialog = dialog::About{};
  press(265);  // Up
  EXPECT_EQ(app.settings.kesmark.selected_navigation, "updates") << "a dialog is open";
  app.dialog.reset();
  press(265);
  EXPECT_EQ(app.settings.kesmark.selected_navigation, "installed");

  app.settings.kesmark.navigation_visible = false;
  frame();
  EXPECT_EQ(h.log().find("kesmark-pane-search"), nullptr);
  h.tap_key('F', true);
  frame();
  // The modifier is cleared by hand, so the arrow key pressed later isn't taken for Ctrl with an
  // arrow.
  ImGui::GetIO().KeyCtrl = false;
  EXPECT_TRUE(app.settings.kesmark.navigation_visible);
  EXPECT_NE(h.log().find("kesmark-pane-search"), nullptr) << "shown in the same frame";
  frame();
  frame();
  EXPECT_TRUE(h.gui().text_input_focused()) << "the search field holds the keyboard";
  press(264);
  EXPECT_EQ(app.settings.kesmark.selected_navigation, "installed") << "arrows go to the field";
}

TEST_F(ChromeFrame, SeenTimerMarksAVisibleCardAfterASecond) {
  const std::string id = app.apps[0].id();
  // A key already in the set would mean that no "New" badge is drawn and there is nothing to time.
  app.settings.kesmark.seen_apps.erase(seen_key(id));
  settle();
  EXPECT_NE(h.log().find("New"), nullptr);
  // With the three frames of settle() this makes 33, about 0.55 s at 60 a second. The 35 frames
  // further down bring it to 68, about 1.13 s, just past the second.
  for (int i = 0; i < 30; ++i) frame();
  EXPECT_EQ(app.settings.kesmark.seen_apps.count(seen_key(id)), 0u) << "half a second";
  // A repaint must be scheduled, or an idle window would draw no frame in which the timer could
  // run out.
  ASSERT_TRUE(h.gui().repaint().deadline());
  for (int i = 0; i < 35; ++i) frame();
  EXPECT_EQ(app.settings.kesmark.seen_apps.count(seen_key(id)), 1u);
  frame();
  EXPECT_EQ(h.log().find("New"), nullptr);
}

// The painted glyphs of the last frame whose centre lies in `area`; only the open menu's when
// `in_menu`.
std::vector<Rect> glyphs_in(const Rect& area, bool in_menu = false) {
  const ImDrawList* only = nullptr;
  if (in_menu) {
    // ImGui keeps its windows from back to front, so the last active popup found is the topmost
    // one. Restricting the search to its draw list leaves out glyphs of the chrome that lie
    // underneath the menu.
    for (ImGuiWindow* w : ImGui::GetCurrentContext()->Windows) {
      if ((w->Flags & ImGuiWindowFlags_Popup) != 0 && w->Active) only = w->DrawList;
    }
    EXPECT_NE(only, nullptr) << "no menu is open";
  }
  std::vector<Rect> rects;
  for (const testing::PaintedImage& image : testing::painted_images_in(area, only)) rects.push_back(image.rect);
  return rects;
}

// Every row label of the navigation pane reads whole at the pane's default width in every
// catalog, within its highlight and clear of its count: a long one (Polish "Wszystkie aplikacje",
// Russian "Доступны обновления" beside its count) goes on over a second line.
TEST_F(ChromeFrame, NavigationLabelsReadWholeWithinTheirHighlightClearOfTheCount) {
  // The test is about the default width; at another one the labels would wrap differently.
  ASSERT_EQ(app.settings.kesmark.navigation_width, default_settings().kesmark.navigation_width);
  offer_update("photo");
  for (const LanguageCatalog& language : kLanguages) {
    SCOPED_TRACE(language.code);
    set_language(language);
    settle();
    int rows = 0;
    for (const WidgetRecord& count : h.log().records()) {
      if (!count.id.starts_with("count-")) continue;
      // Each count names its row after the six characters of "count-": "count-installed" belongs
      // to the button "installed".
      const WidgetRecord& button = find(count.id.substr(6));
      ++rows;
      EXPECT_EQ(button.label, button.text + " " + count.text) << "nothing is cut, and the count is read with its row";
      // Spans the button and its count whichever of them is on the left, so one band serves both
      // reading directions.
      const Rect band{std::min(button.rect.left, count.rect.left), button.rect.top,
                      std::max(button.rect.right, count.rect.right), button.rect.bottom};
      std::size_t in_count = 0;
      std::size_t in_label = 0;
      for (const Rect& glyph : glyphs_in(band)) {
        // A glyph belongs to the count if its centre lies in the count's rectangle; the others are
        // taken as the label's and must stay inside the button.
        if (count.rect.contains(glyph.centre())) {
          ++in_count;
          continue;
        }
        ++in_label;
        EXPECT_GE(glyph.left, button.rect.left) << button.label << " leaves its highlight";
        EXPECT_LE(glyph.right, button.rect.right) << button.label << " leaves its highlight";
        EXPECT_GE(glyph.top, button.rect.top) << button.label << " leaves its highlight";
        EXPECT_LE(glyph.bottom, button.rect.bottom) << button.label << " leaves its highlight";
        EXPECT_FALSE(glyph.intersects(count.rect.expand(2.0f))) << button.label << " touches its count";
      }
      // size() counts bytes, which equals the painted glyphs while the count is plain digits: "12"
      // must give two. A label glyph straying into the count would make it three.
      EXPECT_EQ(in_count, count.text.size()) << button.label << " runs into its count";
      EXPECT_GT(in_label, 0u) << button.label << " is drawn";
      // The count stays centred beside its label, however many lines that takes.
      EXPECT_NEAR(count.rect.centre().y, button.rect.centre().y, 1.0f) << button.label;
    }
    // Without this minimum the test would pass if no count were logged and the loop checked
    // nothing.
    EXPECT_GE(rows, 3);
  }
  set_language(*language_by_code("en"));
}

// "Refresh catalog" and its shortcut never overlap, in both directions.
TEST_F(ChromeFrame, TheRefreshEntryAndItsShortcutNeverOverlap) {
  for (const char* code : {"en", "ar"}) {
    SCOPED_TRACE(code);
    set_language(*language_by_code(code));
    settle();
    click(tr("File"));
    frame();
    const Rect entry = find(tr("Refresh catalog")).rect;
    const Rect shortcut = find("Ctrl+R").rect;
    // Runs from the leftmost to the rightmost edge of the pair at the entry's height, so the order
    // of label and shortcut doesn't matter.
    const Rect both{std::min(entry.left, shortcut.left), entry.top, std::max(entry.right, shortcut.right),
                    entry.bottom};
    int label_glyphs = 0;
    for (const Rect& glyph : glyphs_in(both, true)) {
      if (shortcut.contains(glyph.centre())) continue;
      ++label_glyphs;
      // Widening the shortcut by 4 pixels demands a visible gap, not merely the absence of
      // overlap.
      EXPECT_FALSE(glyph.intersects(shortcut.expand(4.0f))) << "the entry's text runs into Ctrl+R";
    }
    // Makes sure that the loop had label glyphs to compare; with none painted, the overlap check
    // would pass on nothing.
    EXPECT_GT(label_glyphs, 3);
    EXPECT_FALSE(glyphs_in(shortcut, true).empty()) << "Ctrl+R is drawn";
    click(tr("File"));
  }
  set_language(*language_by_code("en"));
}

}  // namespace
}  // namespace tolvane::ui
