// Controls keep their identity in whole headless frames: a focused or found entry of the "…" menu
// is still that entry when an update check changes the menu under it, a focused toast keeps the
// focus when an older one ends, and the focus stays where it was when the language changes, in
// English and in Arabic.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../model/app_test_fixture.h"
#include "headless_frame.h"
#include "testsupport/recording_backend.h"
#include "testsupport/recording_platform.h"
#include "ui/app/backend_event_handler.h"
#include "ui/app/launcher_app.h"
#include "ui/app/toasts.h"
#include "ui/i18n/translation_catalog.h"
#include "ui/settings/settings.h"
#include "ui/toolkit/accessible_tree.h"
#include "ui/views/frame/show_frame.h"

namespace tolvane::ui {
namespace {

using testing::HeadlessFrame;

constexpr int kEscape = 256;
constexpr int kEnter = 257;
constexpr int kTab = 258;
constexpr int kDown = 264;

class ControlIdentity : public ::testing::Test {
 protected:
  ControlIdentity() {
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
  }
  ~ControlIdentity() override {
    testsupport::reset_profile_state();
    set_language(kLanguages[0]);
  }

  // Starts in the interface language `code`; the frames load its face.
  void start(const char* code) {
    app.settings.language = code;
    for (int i = 0; i < 6; ++i) frame();
    ASSERT_EQ(current_language().code, code);
  }
  void frame() {
    h.frame_gui([&](Gui& gui) { show_frame(app, gui, hooks, setup); });
  }
  void settle() {
    for (int i = 0; i < 4; ++i) frame();
  }
  void tap(int key) {
    h.tap_key(key);
    frame();
    settle();
  }
  void click(Vec2 at) {
    h.click_at(at, [&] { frame(); });
    settle();
  }
  const WidgetRecord* focused() const { return h.log().focused(); }
  const WidgetRecord* find_text(std::string_view text) const {
    for (const WidgetRecord& r : h.log().records()) {
      if (r.text == text) return &r;
    }
    return nullptr;
  }
  // Moves focus with `key` until `match` holds it; false when it never does within `limit` steps.
  template <typename Match>
  bool move_to(int key, Match match, int limit = 80) {
    for (int i = 0; i < limit; ++i) {
      tap(key);
      if (focused() != nullptr && match(*focused())) return true;
    }
    return false;
  }
  std::vector<std::string> sent() { return testsupport::request_names(backend->take_requests()); }

  // Photo 2.0.0 installed and up to date, its installer kept.
  void install_photo() {
    AppRow& row = *find_app_row(app.apps, "photo");
    row.install_state_known = true;
    row.check = native::CheckFound{testing::release_with("v2.0.0", {"photo-2.0.0-windows-x64.msi"})};
    row.installed = testing::installed_at("2.0.0");
    row.installer_kept = true;
    ++app.rows_generation;
    settle();
  }
  // An update check finds Photo 3.0.0: the menu now offers "Download again" first and no
  // "Reinstall".
  void update_lands() {
    // As the frame logic hands it over between two frames.
    ++app.rows_generation;
    handle_backend_event(
        app, h.now(),
        native::event::AppCheck{native::CheckFound{testing::release_with("v3.0.0", {"photo-3.0.0-windows-x64.msi"})},
                                "photo", false});
    settle();
  }
  // Opens the "…" menu of Photo's card.
  void open_photo_menu() {
    const std::string name = find_app_row(app.apps, "photo")->app->name;
    const WidgetRecord* more = nullptr;
    for (const WidgetRecord& r : h.log().records()) {
      if (r.id == "card-menu-button" && r.label.find(name) != std::string::npos) more = &r;
    }
    ASSERT_NE(more, nullptr) << "no menu button on the card of " << name;
    click(more->rect.centre());
    ASSERT_NE(find_text(tr("Reinstall")), nullptr) << "the menu is open";
  }

  HeadlessFrame h{{1200.0f, 800.0f}};
  testsupport::RecordingBackend* backend = nullptr;
  testsupport::RecordingPlatform platform;
  PlatformHooks hooks;
  LauncherSetup setup;
  LauncherApp app;
};

TEST_F(ControlIdentity, ReturnOnAnEntryOfTheMoreMenuRunsThatEntryAfterAnUpdateCheckChangedTheMenu) {
  for (const char* code : {"en", "ar"}) {
    SCOPED_TRACE(code);
    start(code);
    install_photo();
    struct Case {
      const char* entry;
      std::vector<std::string> requests;  // after the update landed
    };
    // "Open" moves down a place and is still "Open"; "Reinstall" is gone, and its place holds
    // "Show in Explorer".
    for (const Case& c : {Case{"Open", {"Launch:photo"}}, Case{"Reinstall", {}}}) {
      SCOPED_TRACE(c.entry);
      AppRow& row = *find_app_row(app.apps, "photo");
      row.check = native::CheckFound{testing::release_with("v2.0.0", {"photo-2.0.0-windows-x64.msi"})};
      ++app.rows_generation;
      settle();
      open_photo_menu();
      const std::string entry(tr(c.entry));
      ASSERT_TRUE(move_to(kDown, [&](const WidgetRecord& r) { return r.text == entry; })) << "Down never reached it";
      sent();
      update_lands();
      ASSERT_NE(find_text(tr("Download again")), nullptr) << "the menu shows the app's new state";
      tap(kEnter);
      EXPECT_EQ(sent(), c.requests);
      EXPECT_FALSE(app.dialog.has_value()) << "no other entry ran";
      tap(kEscape);
      settle();
    }
  }
}

TEST_F(ControlIdentity, AScreenReadersActionOnAnEntryThatChangedMeaningDoesNothing) {
  for (const char* code : {"en", "ar"}) {
    SCOPED_TRACE(code);
    start(code);
    install_photo();
    AppRow& row = *find_app_row(app.apps, "photo");
    row.check = native::CheckFound{testing::release_with("v2.0.0", {"photo-2.0.0-windows-x64.msi"})};
    ++app.rows_generation;
    settle();
    open_photo_menu();
    AccessibleWindow window;
    window.rect = h.gui().screen_rect();
    const platform::AccessibleTree before = accessible_tree(h.log(), window);
    // An entry of the menu: the card's own button may read "Open" too.
    const auto node_named = [](const platform::AccessibleTree& tree, std::string_view name) -> std::uint64_t {
      for (const platform::AccessibleNode& n : tree.nodes) {
        if (n.name == name && n.role == platform::AccessibleRole::MenuItem) return n.id;
      }
      return 0;
    };
    const std::uint64_t reinstall = node_named(before, tr("Reinstall"));
    const std::uint64_t open = node_named(before, tr("Open"));
    ASSERT_NE(reinstall, 0u);
    ASSERT_NE(open, 0u);
    sent();
    update_lands();
    const platform::AccessibleTree after = accessible_tree(h.log(), window);
    EXPECT_EQ(node_named(after, tr("Open")), open) << "the same entry keeps its id";
    for (const platform::AccessibleNode& n : after.nodes) {
      EXPECT_NE(n.id, reinstall) << "the id of the entry that went is not another's: " << n.name;
    }
    // Found before the update, invoked after it.
    h.gui().request_activation(reinstall);
    settle();
    EXPECT_TRUE(sent().empty()) << "nothing runs in its place";
    EXPECT_FALSE(app.dialog.has_value());
    h.gui().request_activation(open);
    settle();
    EXPECT_EQ(sent(), std::vector<std::string>{"Launch:photo"});
    tap(kEscape);
  }
}

TEST_F(ControlIdentity, AFocusedToastKeepsTheFocusWhenAnOlderToastEnds) {
  for (const char* code : {"en", "ar"}) {
    SCOPED_TRACE(code);
    start(code);
    app.toasts.clear();
    push_toast(app.toasts, h.now(), "older", false);
    push_toast(app.toasts, h.now(), "newer", true);
    app.toasts[0].expiry = h.now() + 0.2;
    settle();
    const std::string newer_id = "toast-" + std::to_string(app.toasts[1].id);
    const WidgetRecord* newer = h.log().find(newer_id);
    ASSERT_NE(newer, nullptr);
    const std::uint64_t uid = newer->uid;
    h.gui().request_focus(uid);
    settle();
    ASSERT_NE(focused(), nullptr);
    ASSERT_EQ(focused()->id, newer_id);
    for (int i = 0; i < 20; ++i) frame();
    ASSERT_EQ(app.toasts.size(), 1u) << "the older toast ended";
    ASSERT_NE(focused(), nullptr) << "the focus went nowhere";
    EXPECT_EQ(focused()->id, newer_id);
    EXPECT_EQ(h.gui().focused_uid(), uid);
    // Return on it is a click on that toast, which removes it.
    tap(kEnter);
    EXPECT_TRUE(app.toasts.empty());
  }
}

// The language row of the settings: Tab reaches the other language, Return switches to it, the
// focus stays on that choice, and Escape gives it back to the gear button that opened them.
TEST_F(ControlIdentity, SwitchingTheLanguageInTheSettingsKeepsTheFocusAndEscapeReturnsToTheGear) {
  struct Case {
    const char* from;
    const char* to;
  };
  for (const Case& c : {Case{"en", "ar"}, Case{"ar", "en"}}) {
    SCOPED_TRACE(c.from);
    start(c.from);
    const std::string settings(tr("Settings"));
    ASSERT_TRUE(move_to(kTab, [&](const WidgetRecord& r) { return r.label == settings; }));
    const std::uint64_t gear = focused()->uid;
    tap(kEnter);
    ASSERT_TRUE(app.dialog.has_value());
    const std::string other = c.to == std::string("ar") ? "\u0627\u0644\u0639\u0631\u0628\u064a\u0629" : "English";
    ASSERT_TRUE(move_to(
        kTab, [&](const WidgetRecord& r) { return r.text == other; }, 60))
        << "Tab never reached " << other;
    const std::uint64_t choice = focused()->uid;
    tap(kEnter);
    settle();
    ASSERT_EQ(current_language().code, c.to);
    ASSERT_NE(focused(), nullptr) << "the focus is lost";
    EXPECT_EQ(focused()->uid, choice);
    EXPECT_EQ(focused()->text, other);
    tap(kEscape);
    EXPECT_FALSE(app.dialog.has_value());
    settle();
    ASSERT_NE(focused(), nullptr) << "the focus is lost";
    EXPECT_EQ(focused()->uid, gear);
    EXPECT_EQ(focused()->label, tr("Settings")) << "the gear, in the language now shown";
  }
}

// View > Language: the title of the menu the choice was made in keeps the focus.
TEST_F(ControlIdentity, SwitchingTheLanguageFromTheViewMenuKeepsTheFocusOnTheMenu) {
  struct Case {
    const char* from;
    const char* to;
  };
  for (const Case& c : {Case{"en", "ar"}, Case{"ar", "en"}}) {
    SCOPED_TRACE(c.from);
    start(c.from);
    const std::string view(tr("View"));
    ASSERT_TRUE(move_to(kTab, [&](const WidgetRecord& r) { return r.text == view; }));
    const std::uint64_t title = focused()->uid;
    tap(kEnter);
    const std::string language(tr("Language"));
    ASSERT_TRUE(move_to(
        kDown, [&](const WidgetRecord& r) { return r.text == language; }, 12));
    tap(kEnter);
    const std::string other = c.to == std::string("ar") ? "\u0627\u0644\u0639\u0631\u0628\u064a\u0629" : "English";
    ASSERT_TRUE(move_to(
        kDown, [&](const WidgetRecord& r) { return r.text == other; }, 12));
    tap(kEnter);
    settle();
    ASSERT_EQ(current_language().code, c.to);
    ASSERT_NE(focused(), nullptr) << "the focus is lost";
    EXPECT_EQ(focused()->uid, title);
    EXPECT_EQ(focused()->text, tr("View"));
  }
}

}  // namespace
}  // namespace tolvane::ui
