// The overlay layer in headless frames: the backdrop, Escape, popups, close requests and the feed
// alerts, read back through the widget log.

#include <gtest/gtest.h>

#include "dialog_frame_fixture.h"
#include "imgui.h"
#include "imgui_internal.h"
#include "ui/i18n/translation_catalog.h"
#include "ui/kes_about/about.h"
#include "ui/views/dialogs/dialog_layout.h"

namespace tolvane::ui {
namespace {

using testing::DialogFrameTest;

// The title is built from the id, so alert("a") is found in the widget log as "Alert a". The link
// stays empty unless one is passed, which is how a test gets an alert that offers only OK.
model::Notice alert(const std::string& id, std::optional<std::string> link = std::nullopt) {
  model::Notice notice;
  notice.id = id;
  notice.title = "Alert " + id;
  notice.body = "What the maker wants everyone to know.";
  notice.link = std::move(link);
  return notice;
}

class DialogOverlayFrames : public DialogFrameTest {};

TEST_F(DialogOverlayFrames, TheBackdropTakesClicksAndClosesADialog) {
  open();
  frame();
  // A click with no dialog open shows that the point reaches the button, so a count that stays at
  // 1 later can only come from the overlay.
  click("Beneath");
  EXPECT_EQ(beneath_clicks, 1) << "no overlay: the library answers";
  app->dialog = dialog::Uninstall{"photo"};
  settle();
  // The library is still drawn under the dialog, so its button has a record in the same frame as
  // the panel's Cancel.
  const Rect beneath = record("Beneath").rect;
  const Rect cancel = record("Cancel").rect;
  ASSERT_FALSE(beneath.intersects(cancel)) << "the button beneath must lie outside the panel";
  click_at(beneath.centre());
  EXPECT_EQ(beneath_clicks, 1) << "the backdrop took the click";
  EXPECT_FALSE(app->dialog);
  EXPECT_TRUE(sent().empty());
  // The click cleared the state, but the log tells of a frame already drawn; one more frame gives
  // a log made without the dialog.
  frame();
  EXPECT_FALSE(shown("Cancel"));
}

TEST_F(DialogOverlayFrames, AClickInsideThePanelLeavesTheDialogOpen) {
  open();
  app->dialog = dialog::Uninstall{"photo"};
  settle();
  // The sentence is looked up by its translated text. It is no button, so a click on it tests the
  // panel itself and not a control inside it.
  const Rect sentence = record(tr("The app will be removed. Your documents and settings stay.")).rect;
  click_at(sentence.centre());
  EXPECT_TRUE(app->dialog);
}

TEST_F(DialogOverlayFrames, EscapeClosesADialogUnlessAPopupIsOpen) {
  open();
  bool popup = false;
  bool close_popup = false;
  pages.settings_general = [&](Ui&, LauncherApp&, bool, const DownloadCacheMemory&) {
    if (popup) {
      // The flag is cleared at once, so the list is opened in a single frame; left set, it would
      // open the list again after every close.
      ImGui::OpenPopup("language-list");
      popup = false;
    }
    if (ImGui::BeginPopup("language-list")) {
      if (close_popup) ImGui::CloseCurrentPopup();
      // ImGui wants EndPopup only after a BeginPopup that returned true, so it stays inside the
      // branch.
      ImGui::EndPopup();
    }
  };
  app->dialog = dialog::Settings{};
  settle();
  popup = true;
  frame();
  press_escape();
  EXPECT_TRUE(app->dialog) << "Escape belongs to the open list";
  // The page closes the list itself, so the second Escape meets no open popup whatever the first
  // one did to the list. One frame closes it and the next is drawn without it.
  close_popup = true;
  frame();
  frame();
  press_escape();
  EXPECT_FALSE(app->dialog);
}

TEST_F(DialogOverlayFrames, AContentsCloseRequestEndsTheDialog) {
  open();
  bool ask = false;
  int drawn = 0;
  // The page counts how often it is drawn, which tells a dialog that is really gone from one whose
  // state was cleared but which is still on screen.
  pages.about = [&](Ui& ui, bool&, LauncherApp&) {
    ++drawn;
    if (ask) ui.gui().request_close();
  };
  app->dialog = dialog::About{};
  settle();
  EXPECT_TRUE(app->dialog);
  ask = true;
  frame();
  EXPECT_FALSE(app->dialog);
  // The count is taken after the asking frame, so one more drawing of the page would make the two
  // numbers differ.
  const int before = drawn;
  frame();
  EXPECT_EQ(drawn, before) << "closed in the frame it asked";
}

TEST_F(DialogOverlayFrames, TheAboutDialogHasItsWidthInBothDirections) {
  for (const char* code : {"en", "ar"}) {
    SCOPED_TRACE(code);
    // Each language starts with a new window and state. At 1120 points, the width less 80 is far
    // above 580, so the cap decides: 580 + 2 * 24 = 628 for the panel.
    open({1120.0f, 760.0f});
    const LanguageCatalog* language = language_by_code(code);
    set_language(language != nullptr ? *language : kLanguages[0]);
    pages.about = about_dialog;
    frame();
    open_about(*app, h->gui());
    settle();
    const ImGuiWindow* panel = nullptr;
    // The panel is picked out by its flags, not by name. Windows also keeps those not drawn in
    // this frame, hence the test for Active, and popups are left out because they may size
    // themselves to their content too.
    for (ImGuiWindow* w : ImGui::GetCurrentContext()->Windows) {
      if ((w->Flags & ImGuiWindowFlags_AlwaysAutoResize) != 0 && (w->Flags & ImGuiWindowFlags_Popup) == 0 && w->Active)
        panel = w;
    }
    ASSERT_NE(panel, nullptr);
    // The window's content width less 80 pt, at most 580 pt, inside 24 pt margins.
    EXPECT_NEAR(panel->Size.x, 580.0f + 2 * 24.0f, 2.0f);
    const Rect inner = Rect::from_min_size({panel->Pos.x, panel->Pos.y}, {panel->Size.x, panel->Size.y});
    // Both the name and the Close button are checked in each direction, so a mirrored layout that
    // pushes either past a side edge fails.
    for (const std::string_view id : {std::string_view("Tolvane"), tr("Close")}) {
      const Rect r = record(id).rect;
      EXPECT_TRUE(r.left >= inner.left && r.right <= inner.right && r.bottom <= inner.bottom)
          << id << " outside the panel";
    }
    EXPECT_GT(record("Tolvane").rect.width(), 60.0f) << "the name is cut";
    h->tap_key(256);
    frame();
    EXPECT_FALSE(app->dialog) << "Escape closes it";
  }
}

TEST_F(DialogOverlayFrames, AlertsLeaveOnlyThroughOkOneAfterTheOther) {
  open();
  // The first alert has a link and the second has none, so one run covers both forms as well as
  // the queue.
  app->feed_alerts = {alert("a", "https://example.test/news"), alert("b")};
  settle();
  EXPECT_TRUE(shown("Alert a"));
  EXPECT_FALSE(shown("Alert b"));
  // At this window's width the content is 440 points wide: from the title's start to OK's end.
  EXPECT_FLOAT_EQ(record("OK").rect.right - record("Alert a").rect.left, 440.0f);

  click("Open link");
  // The harness collects the opened addresses in a list; comparing the whole list also shows that
  // the click opened the link once.
  EXPECT_EQ(h->opened_urls, std::vector<std::string>{"https://example.test/news"});
  press_escape();
  // A point in the window's corner, well away from the centred panel, so the click lands on the
  // backdrop.
  click_at({5.0f, 5.0f});
  frame();
  EXPECT_TRUE(shown("Alert a")) << "the link, Escape and the backdrop leave it";
  EXPECT_TRUE(app->settings.dismissed_notices.empty());

  click("OK");
  EXPECT_EQ(app->settings.dismissed_notices, (std::set<std::string>{"a"}));
  // The second alert lacks the link button, so its OK may lie elsewhere; the panel gets its frames
  // to settle before that rect is used for a click.
  settle();
  EXPECT_TRUE(shown("Alert b"));
  EXPECT_FALSE(shown("Open link")) << "an alert without a link offers only OK";
  click("OK");
  frame();
  EXPECT_FALSE(shown("OK"));
  EXPECT_EQ(app->settings.dismissed_notices, (std::set<std::string>{"a", "b"}));
}

TEST_F(DialogOverlayFrames, ALongAlertBodyScrollsAndKeepsOkInTheWindow) {
  open({720.0f, 500.0f});
  model::Notice long_alert = alert("long");
  // Eighty extra lines are far more than 500 points can hold, so the body has to scroll for the
  // panel to fit.
  for (int i = 0; i < 80; ++i) long_alert.body += "\nLine of a long announcement.";
  app->feed_alerts = {long_alert};
  settle();
  const Rect ok = record("OK").rect;
  const Rect title = record("Alert long").rect;
  EXPECT_LE(ok.bottom, 500.0f);
  EXPECT_GE(title.top, 0.0f);
  // The distance from title to OK is the body and the gaps around it; the 60 points allow for
  // those gaps.
  EXPECT_LE(ok.top - title.bottom, feed_alert_body_height({720, 500}) + 60.0f) << "the body is cut at half the window";
  EXPECT_FLOAT_EQ(ok.right - title.left, 440.0f) << "440 wide at the window's minimum width";
}

TEST_F(DialogOverlayFrames, APendingAlertShowsInTheFirstFrameAfterTheDialogCloses) {
  open();
  // Alert and dialog are both pending from the start, so the dialog must win while it is open and
  // the alert has to wait.
  app->feed_alerts = {alert("a")};
  app->dialog = dialog::Uninstall{"photo"};
  settle();
  EXPECT_FALSE(shown("Alert a"));
  click("Cancel");
  EXPECT_FALSE(app->dialog);
  // A single frame, not settle(): a gap of an empty frame between the dialog and the alert would
  // fail here.
  frame();
  EXPECT_TRUE(shown("Alert a"));
}

}  // namespace
}  // namespace tolvane::ui
