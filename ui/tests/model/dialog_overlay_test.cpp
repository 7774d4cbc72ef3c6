// Which overlay shows, what it is called and how it ends, on the application state alone.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app_test_fixture.h"
#include "testsupport/recording_platform.h"
#include "ui/settings/settings_text.h"
#include "ui/views/dialogs/overlay_model.h"

namespace tolvane::ui {
namespace {

using testing::AppTest;
using testing::release_with;

// The id is what dismissed_notices records, so two notices built here from the same id count as
// one alert once that id is acknowledged.
model::Notice alert(const std::string& id) {
  model::Notice notice;
  notice.id = id;
  notice.title = "Title " + id;
  notice.body = "Body";
  return notice;
}

// The id of the alert the overlay layer shows, or "" when it shows a dialog or nothing.
std::string shown_alert(const LauncherApp& app) {
  // The kind has to be tested before the alert is read: for a dialog the choice carries a null
  // alert.
  const auto choice = choose_overlay(app);
  return choice && choice->kind == OverlayKind::FeedAlert ? choice->alert->id : "";
}

// The "OK" of the alert shown.
void acknowledge(LauncherApp& app) {
  // A fresh choice is taken on each call, so calling this twice acknowledges two alerts, one after
  // the other.
  const auto choice = choose_overlay(app);
  // In a helper a failed ASSERT leaves the helper, not the test that called it; the caller's next
  // expectation then shows the alert unchanged.
  ASSERT_TRUE(choice && choice->kind == OverlayKind::FeedAlert);
  finish_overlay(app, *choice, true);
}

class DialogOverlay : public AppTest {};

// Acknowledging goes by id through settings.dismissed_notices. That set is what lets the second
// alert through and what has to survive the restart.
TEST_F(DialogOverlay, AlertsShowOneAtATimeAndStayAcknowledgedAfterARestart) {
  LauncherApp app = make_app();
  EXPECT_EQ(choose_overlay(app), std::nullopt);
  app.feed_alerts = {alert("a"), alert("b")};
  EXPECT_EQ(shown_alert(app), "a");
  // The choice is kept and handed back to finish_overlay, as a frame would do after drawing it.
  // Passing false means it did not end, so nothing is recorded.
  const auto first = choose_overlay(app);
  finish_overlay(app, *first, false);
  EXPECT_EQ(shown_alert(app), "a") << "drawn without OK: still there";
  acknowledge(app);
  EXPECT_EQ(shown_alert(app), "b");
  acknowledge(app);
  EXPECT_EQ(choose_overlay(app), std::nullopt);
  EXPECT_EQ(app.settings.dismissed_notices, (std::set<std::string>{"a", "b"}));

  // A restart: the settings go through their file text, the same alerts arrive again.
  const Result<std::string> text = serialize_settings(app.settings);
  ASSERT_TRUE(text.ok());
  const Result<Settings> read = deserialize_settings(text.value());
  ASSERT_TRUE(read.ok());
  // The new app shares nothing with the first but the settings read back from text, so an alert
  // shown here would mean the set was lost on the way.
  LauncherApp restarted = make_app(read.value());
  restarted.feed_alerts = {alert("a"), alert("b")};
  EXPECT_EQ(choose_overlay(restarted), std::nullopt);
}

TEST_F(DialogOverlay, ADismissedAlertIsPassedOverWhereverItStands) {
  LauncherApp app = make_app();
  app.settings.dismissed_notices = {"b"};
  // With only "b" dismissed, the first alert whose id is not in the set wins. In {"b", "b", "d"}
  // both copies of "b" are skipped and "d" shows; {"b"} leaves nothing to show.
  for (const auto& [alerts, expected] : std::vector<std::pair<std::vector<std::string>, std::string>>{
           {{"b", "c"}, "c"}, {{"a", "b"}, "a"}, {{"b"}, ""}, {{"b", "b", "d"}, "d"}}) {
    app.feed_alerts.clear();
    for (const std::string& id : alerts) app.feed_alerts.push_back(alert(id));
    EXPECT_EQ(shown_alert(app), expected) << ::testing::PrintToString(alerts);
  }
}

TEST_F(DialogOverlay, AnOpenDialogHoldsBackAlertsUntilItCloses) {
  LauncherApp app = make_app();
  app.feed_alerts = {alert("a")};
  app.dialog = dialog::Settings{};
  // The alert is set before the dialog, yet the dialog is chosen: which one arrived first plays no
  // part.
  auto choice = choose_overlay(app);
  ASSERT_TRUE(choice);
  EXPECT_EQ(choice->kind, OverlayKind::Dialog);
  EXPECT_EQ(choice->alert, nullptr);
  finish_overlay(app, *choice, false);
  EXPECT_TRUE(app.dialog);
  // The same choice is finished twice. With false the dialog stays set; with true app.dialog is
  // emptied, and the waiting alert becomes the next choice.
  finish_overlay(app, *choice, true);
  EXPECT_FALSE(app.dialog);
  EXPECT_TRUE(app.settings.dismissed_notices.empty()) << "closing a dialog acknowledges no alert";
  EXPECT_EQ(shown_alert(app), "a");
}

// An identity is a kind and a subject. Dialogs about a release or an app take its tag or id as the
// subject; Settings and About leave it empty.
TEST_F(DialogOverlay, EveryDialogHasAnIdentityOfItsOwn) {
  LauncherApp app = make_app();
  struct Case {
    Dialog dialog;
    DialogIdentity identity;
  };
  const std::vector<Case> cases = {
      {dialog::LauncherUpdate{release_with("v0.5.0")}, {"launcher-update", "v0.5.0"}},
      {dialog::ReleaseNotes{"photo"}, {"notes", "photo"}},
      {dialog::Uninstall{"photo"}, {"uninstall", "photo"}},
      {dialog::Settings{}, {"settings", ""}},
      {dialog::About{}, {"kesmark-about", ""}},
  };
  std::set<std::string> identities;
  for (const Case& c : cases) {
    EXPECT_EQ(dialog_identity(c.dialog), c.identity) << c.identity.kind;
    app.dialog = c.dialog;
    // Reading the choice without a check relies on app.dialog having been set on the line above.
    identities.insert(choose_overlay(app)->identity);
  }
  // The same kind as an earlier case with another subject, so the subject alone has to tell the
  // two apart.
  app.dialog = dialog::ReleaseNotes{"vector"};
  identities.insert(choose_overlay(app)->identity);
  app.dialog.reset();
  // This alert's id equals the subject of the notes and uninstall dialogs, so only the kind can
  // keep them apart.
  app.feed_alerts = {alert("photo")};
  identities.insert(choose_overlay(app)->identity);
  // Five cases and two additions make seven. Two equal identities would merge in the set and lower
  // the count.
  EXPECT_EQ(identities.size(), cases.size() + 2) << "two notes dialogs and an alert named like an app differ";
}

TEST_F(DialogOverlay, AnOutcomesRequestsGoOutInOrderAndItsQuitReachesTheHooks) {
  LauncherApp app = make_app();
  testsupport::RecordingPlatform platform;
  const PlatformHooks hooks = platform.hooks();
  // An empty outcome is the ordinary case of a dialog in which nothing was chosen: no request goes
  // out and no quit is asked for.
  apply_dialog_outcome(app, hooks, {});
  EXPECT_TRUE(sent().empty());
  EXPECT_EQ(platform.quit_requests, 0);
  DialogOutcome outcome;
  outcome.requests = {native::request::Uninstall{"photo"}, native::request::UpdateLauncher{}};
  outcome.quit = true;
  // The outcome is moved from here, so the expectations below spell out the request names instead
  // of reading it again.
  apply_dialog_outcome(app, hooks, std::move(outcome));
  EXPECT_EQ(sent(), (std::vector<std::string>{"Uninstall:photo", "UpdateLauncher"}));
  EXPECT_EQ(platform.quit_requests, 1);
}

TEST(DialogEnd, TheFirstRuleThatHoldsEndsTheDialog) {
  struct Case {
    DialogSignals signals;
    DialogEnd end;
  };
  // The four signals stand in order of precedence: close flag, backdrop click, close request,
  // Escape. Each row from the second to the fifth clears one more from the front, so the next in
  // line decides.
  const std::vector<Case> cases = {
      {{}, DialogEnd::StaysOpen},
      {{true, true, true, true}, DialogEnd::CloseFlag},
      {{false, true, true, true}, DialogEnd::BackdropClick},
      {{false, false, true, true}, DialogEnd::CloseRequest},
      {{false, false, false, true}, DialogEnd::Escape},
      {{true, false, false, false}, DialogEnd::CloseFlag},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dialog_end(c.signals), c.end) << static_cast<int>(c.end);
  }
}

// The first argument says whether the dialog is on top, the second whether a popup is open. One of
// the four combinations lets Escape close it.
TEST(DialogEnd, EscapeIsTheDialogsOnlyOnTopAndWithNoPopupOpen) {
  EXPECT_TRUE(escape_may_close(true, false));
  EXPECT_FALSE(escape_may_close(true, true)) << "an open combo box list takes Escape";
  EXPECT_FALSE(escape_may_close(false, false));
  EXPECT_FALSE(escape_may_close(false, true));
}

}  // namespace
}  // namespace tolvane::ui
