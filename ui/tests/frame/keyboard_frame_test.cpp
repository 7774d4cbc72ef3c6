// The whole frame by keys, in headless frames: Tab reaches a card and Return opens it as a click
// does, the drawer and the settings dialog keep focus inside and give it back, an open menu keeps
// the arrows from the navigation pane, and the Help menu stays in reach while the drawer is open.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "../model/app_test_fixture.h"
#include "headless_frame.h"
#include "imgui_internal.h"
#include "model/brand_profile.h"
#include "testsupport/recording_backend.h"
#include "testsupport/recording_platform.h"
#include "ui/app/launcher_app.h"
#include "ui/i18n/translation_catalog.h"
#include "ui/settings/settings.h"
#include "ui/views/frame/show_frame.h"

namespace tolvane::ui {
namespace {

using testing::HeadlessFrame;

constexpr int kEscape = 256;
constexpr int kEnter = 257;
constexpr int kTab = 258;
constexpr int kRight = 262;
constexpr int kLeft = 263;
constexpr int kDown = 264;
constexpr int kUp = 265;
constexpr int kF10 = 299;
constexpr int kMenuKey = 348;

class KeyboardFrame : public ::testing::Test {
 protected:
  KeyboardFrame() {
    testsupport::reset_profile_state();
    set_language(kLanguages[0]);
    auto recording = std::make_unique<testsupport::RecordingBackend>();
    backend = recording.get();
    setup.environment = [](std::string_view) { return std::optional<std::string>(); };
    setup.system_language = []() -> const LanguageCatalog& { return kLanguages[0]; };
    app = new_launcher_app(std::move(recording), default_settings(), setup);
    app.settings.theme = ThemeChoice::Dark;
    platform.reduce_motion = true;
    hooks = platform.hooks();
    for (int i = 0; i < 4; ++i) frame();
  }
  ~KeyboardFrame() override {
    testsupport::reset_profile_state();
    set_language(kLanguages[0]);
  }

  void frame() {
    h.frame_gui([&](Gui& gui) { show_frame(app, gui, hooks, setup); });
  }
  void settle() {
    for (int i = 0; i < 3; ++i) frame();
  }
  void tap(int key, bool shift = false) {
    ImGui::GetIO().KeyShift = shift;
    h.tap_key(key);
    frame();
    ImGui::GetIO().KeyShift = false;
    settle();
  }
  void click(Vec2 at) {
    h.click_at(at, [&] { frame(); });
    settle();
  }
  const WidgetRecord* focused() const { return h.log().focused(); }
  // Tab until `match` holds focus; false when it never does within `limit` steps.
  template <typename Match>
  bool tab_to(Match match, int limit = 80) {
    for (int i = 0; i < limit; ++i) {
      tap(kTab);
      if (focused() != nullptr && match(*focused())) return true;
    }
    return false;
  }
  std::vector<std::string> sent() { return testsupport::request_names(backend->take_requests()); }

  HeadlessFrame h{{1200.0f, 800.0f}};
  testsupport::RecordingBackend* backend = nullptr;
  testsupport::RecordingPlatform platform;
  PlatformHooks hooks;
  LauncherSetup setup;
  LauncherApp app;
};

TEST_F(KeyboardFrame, TabReachesACardReturnOpensItAndTheDrawerKeepsFocusUntilEscapeGivesItBack) {
  const std::string id = app.apps[0].id();
  ASSERT_TRUE(tab_to([&](const WidgetRecord& r) { return r.id.ends_with(id) && r.label == h.record(r.id).label; }))
      << "Tab never reached the card of " << id;
  const std::uint64_t card = focused()->uid;
  EXPECT_TRUE(h.gui().focus_visible());
  tap(kEnter);
  ASSERT_EQ(app.details_app, id) << "Return opens the details, as a click does";
  const ImGuiWindow* drawer = ImGui::FindWindowByName("details-drawer");
  ASSERT_NE(drawer, nullptr);
  const Rect inside = Rect::from_min_size({drawer->Pos.x, drawer->Pos.y}, {drawer->Size.x, drawer->Size.y});
  for (int i = 0; i < 12; ++i) {
    ASSERT_NE(focused(), nullptr);
    EXPECT_TRUE(inside.contains(focused()->rect.centre())) << focused()->id << " lies outside the drawer";
    tap(kTab, i % 3 == 2);
  }
  tap(kEscape);
  EXPECT_FALSE(app.details_app);
  settle();
  EXPECT_EQ(h.gui().focused_uid(), card) << "focus goes back to the card";
}

TEST_F(KeyboardFrame, TheSettingsDialogOpensByKeysKeepsFocusAndEscapeReturnsItToTheGearButton) {
  ASSERT_TRUE(tab_to([](const WidgetRecord& r) { return r.label == "Settings"; }));
  const std::uint64_t gear = focused()->uid;
  tap(kEnter);
  ASSERT_TRUE(app.dialog.has_value());
  std::vector<std::string> seen;
  for (int i = 0; i < 30; ++i) {
    tap(kTab);
    ASSERT_NE(focused(), nullptr);
    seen.push_back(focused()->id);
    EXPECT_NE(focused()->uid, gear) << "focus left the dialog";
  }
  EXPECT_NE(std::find(seen.begin(), seen.end(), "Done"), seen.end()) << "the dialog's own button is reached";
  tap(kEscape);
  EXPECT_FALSE(app.dialog.has_value());
  settle();
  EXPECT_EQ(h.gui().focused_uid(), gear);
}

TEST_F(KeyboardFrame, WithAMenuOpenDownMovesInTheMenuNotTheNavigationPaneAndEscapeClosesTheMenu) {
  const std::string before = app.settings.kesmark.selected_navigation;
  click(h.record("File").rect.centre());
  ASSERT_NE(h.log().find("Quit"), nullptr) << "File is open";
  tap(kDown);
  EXPECT_EQ(app.settings.kesmark.selected_navigation, before) << "the selection behind the menu stays";
  EXPECT_NE(focused(), nullptr);
  tap(kEscape);
  EXPECT_EQ(h.log().find("Quit"), nullptr) << "Escape closes the menu";
  click(h.record("View").rect.centre());
  EXPECT_NE(h.log().find("Theme"), nullptr) << "and the next click is not lost";
}

// The window controls are drawn from the window's right edge, Close first; Tab takes them as they
// read: left to right in English, from the right (start) edge in Arabic, and Shift+Tab backwards.
TEST_F(KeyboardFrame, TabTakesTheWindowControlsInReadingOrderInBothDirections) {
  struct Case {
    std::string language;
    std::vector<std::string> forwards;  // Minimize, Maximize and Close in reading order
  };
  const std::string minimize = "window-control-0";
  const std::string maximize = "window-control-1";
  const std::string close = "window-control-3";
  for (const Case& c : {Case{"en", {minimize, maximize, close}}, Case{"ar", {close, maximize, minimize}}}) {
    app.settings.language = c.language;
    settle();
    ASSERT_NE(h.log().find(close), nullptr) << c.language << ": the window draws its own controls";
    for (const bool backwards : {false, true}) {
      const auto on_controls = [&] { return focused() != nullptr && focused()->id.starts_with("window-control-"); };
      for (int i = 0; i < 5 && on_controls(); ++i) tap(kTab, backwards);
      std::vector<std::string> seen;
      for (int i = 0; i < 200 && seen.size() < 3; ++i) {
        tap(kTab, backwards);
        ASSERT_NE(focused(), nullptr);
        const std::string id = focused()->id;
        if (id.starts_with("window-control-")) {
          seen.push_back(id);
        } else if (!seen.empty()) {
          break;
        }
      }
      std::vector<std::string> expected = c.forwards;
      if (backwards) std::reverse(expected.begin(), expected.end());
      EXPECT_EQ(seen, expected) << c.language << (backwards ? ", Shift+Tab" : ", Tab");
    }
    // Reading order on screen: each next control lies towards the end edge.
    const float first = h.record(c.forwards[0]).rect.centre().x;
    const float last = h.record(c.forwards[2]).rect.centre().x;
    EXPECT_EQ(c.language == "ar", last < first) << c.language;
  }
}

TEST_F(KeyboardFrame, ReleaseNotesOfTheAppInTheDrawerCanBeChosenWithThePointer) {
  const std::string id = app.apps[0].id();
  app.apps[0].check = native::CheckFound{testing::release_with("2.0.0")};
  app.details_app = id;
  settle();
  click(h.record("Help").rect.centre());
  ASSERT_EQ(app.details_app, id) << "the click on Help leaves the drawer open";
  const WidgetRecord* entry = h.log().find("Release notes of the selected app");
  ASSERT_NE(entry, nullptr) << "the Help menu is open";
  EXPECT_TRUE(entry->enabled);
  click(entry->rect.centre());
  EXPECT_EQ(app.dialog, (std::optional<Dialog>{dialog::ReleaseNotes{id}}));
}

// The settings dialog's choices of one setting (the language, the theme) are one arrow group:
// Right goes to the choice on the right and Left back, and in Arabic, where they run from the
// right, Left goes on to the next.
TEST_F(KeyboardFrame, TheArrowsMoveBetweenTheChoicesOfASettingMirroredInArabic) {
  const std::string arabic_name = "\u0627\u0644\u0639\u0631\u0628\u064a\u0629";
  for (const std::string language : {"en", "ar"}) {
    SCOPED_TRACE(language);
    app.settings.language = language;
    app.dialog = dialog::Settings{};
    settle();
    ASSERT_TRUE(tab_to([](const WidgetRecord& r) { return r.text == "English"; }, 40)) << "Tab never reached English";
    const int next = language == "ar" ? kLeft : kRight;
    const int back = language == "ar" ? kRight : kLeft;
    tap(next);
    ASSERT_NE(focused(), nullptr);
    EXPECT_EQ(focused()->text, arabic_name) << "the next choice, towards the end edge";
    EXPECT_TRUE(h.gui().focus_visible());
    EXPECT_EQ(app.settings.language, language) << "an arrow moves focus, it chooses nothing";
    tap(next);
    EXPECT_EQ(focused()->text, arabic_name) << "nothing further that way";
    tap(back);
    EXPECT_EQ(focused()->text, "English");
    app.dialog.reset();
    settle();
  }
}

// Up and Down in the navigation pane move its selection, and focus (with its mark) goes with it.
TEST_F(KeyboardFrame, UpAndDownInTheNavigationPaneTakeTheFocusMarkAlongWithTheSelection) {
  const std::string first = app.settings.kesmark.selected_navigation;
  ASSERT_TRUE(tab_to([&](const WidgetRecord& r) { return r.role == WidgetRole::SelectableItem && r.id == first; }))
      << "Tab never reached the selected row " << first;
  tap(kDown);
  const std::string second = app.settings.kesmark.selected_navigation;
  ASSERT_NE(second, first) << "Down selects the next row";
  ASSERT_NE(focused(), nullptr);
  EXPECT_EQ(focused()->id, second) << "focus follows the selection";
  EXPECT_TRUE(focused()->selected);
  EXPECT_TRUE(h.gui().focus_visible());
  tap(kUp);
  EXPECT_EQ(app.settings.kesmark.selected_navigation, first);
  ASSERT_NE(focused(), nullptr);
  EXPECT_EQ(focused()->id, first);
}

// In the List layout Shift+F10 and the menu key open the "..." menu of the row that holds focus,
// from any of its buttons.
TEST_F(KeyboardFrame, ShiftF10OnAnyButtonOfAListRowOpensThatRowsMenu) {
  app.settings.view = ViewMode::Table;
  settle();
  const std::string name = app.apps[0].app->name;
  const std::string more = "More actions for " + name;
  const auto menu_open = [&] {
    const std::vector<WidgetRecord>& records = h.log().records();
    return std::any_of(records.begin(), records.end(), [](const WidgetRecord& r) { return r.text == "Hide App"; });
  };
  for (const bool menu_key : {false, true}) {
    ASSERT_TRUE(tab_to([&](const WidgetRecord& r) { return r.text == name && r.role == WidgetRole::Button; }))
        << "Tab never reached the name button of " << name;
    if (menu_key) {
      tap(kMenuKey);
    } else {
      tap(kF10, true);
    }
    ASSERT_NE(focused(), nullptr);
    EXPECT_TRUE(menu_open()) << (menu_key ? "the menu key" : "Shift+F10") << " opened no menu";
    EXPECT_NE(focused()->text, name) << "focus went into the row's menu";
    tap(kEscape);
    ASSERT_NE(focused(), nullptr);
    EXPECT_EQ(focused()->label, more) << "Escape gives focus to the row's \"...\" button";
    EXPECT_FALSE(menu_open());
  }
}

// "..." > Release notes: focus goes into the dialog, and closing it gives focus back to the card's "..." button.
TEST_F(KeyboardFrame, ReleaseNotesFromACardsMenuTakeFocusAndGiveItBackToTheMenuButton) {
  app.apps[0].check = native::CheckFound{testing::release_with("2.0.0")};
  settle();
  const std::string more = "More actions for " + app.apps[0].app->name;
  ASSERT_TRUE(tab_to([&](const WidgetRecord& r) { return r.label == more; })) << "Tab never reached " << more;
  const std::uint64_t button = focused()->uid;
  tap(kEnter);
  ASSERT_TRUE(tab_to([](const WidgetRecord& r) { return r.label == "Release notes"; }, 12)) << "no Release notes entry";
  tap(kEnter);
  ASSERT_EQ(app.dialog, (std::optional<Dialog>{dialog::ReleaseNotes{app.apps[0].id()}}));
  ASSERT_NE(focused(), nullptr) << "nothing holds focus";
  EXPECT_NE(focused()->uid, button) << "focus stayed behind the dialog";
  tap(kEscape);
  settle();
  EXPECT_FALSE(app.dialog.has_value());
  EXPECT_EQ(h.gui().focused_uid(), button) << "focus is back on the card's \"...\"";
  EXPECT_TRUE(h.gui().focus_visible());
}

// Tools > "This computer…" by keys: the settings dialog takes focus from the menu, and Escape gives
// it back to the Tools title.
TEST_F(KeyboardFrame, ADialogChosenFromTheMenuBarTakesFocusAndGivesItBackToTheTitle) {
  tap(kF10);
  ASSERT_TRUE(tab_to([](const WidgetRecord& r) { return r.text == "Tools"; }, 4)) << "no Tools title";
  const std::uint64_t tools = focused()->uid;
  tap(kDown);
  ASSERT_TRUE(tab_to([](const WidgetRecord& r) { return r.text == "This computer\u2026"; }, 12))
      << "no \"This computer…\" entry";
  tap(kEnter);
  ASSERT_EQ(app.dialog, (std::optional<Dialog>{dialog::Settings{}}));
  ASSERT_NE(focused(), nullptr) << "nothing holds focus";
  EXPECT_NE(focused()->uid, tools) << "focus stayed on Tools behind the dialog";
  tap(kEscape);
  EXPECT_FALSE(app.dialog.has_value());
  EXPECT_EQ(h.gui().focused_uid(), tools) << "focus is back on the Tools title";
}

}  // namespace
}  // namespace tolvane::ui
