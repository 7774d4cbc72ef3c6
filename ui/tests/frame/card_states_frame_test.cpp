// What the window says of an app after the backend reported it, through the frame logic and the
// real chrome and library: one state per card after a check that failed, the status line's account
// of that check and its retry, and one version text per release.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "../chrome_test_frame.h"
#include "../model/app_test_fixture.h"
#include "headless_frame.h"
#include "ui/app/frame_logic.h"
#include "ui/i18n/message_template.h"

namespace tolvane::ui {
namespace {

using testing::HeadlessFrame;

class CardStates : public testing::AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    app.emplace(make_app());
    for (AppRow& row : app->apps) row.install_state_known = true;
  }

  // One frame as the program runs it: the frame logic, then the chrome around the library.
  void frame() {
    h.frame_gui([&](Gui& gui) {
      update_frame(*app, FrameEnvironment{h.now(), true, {}, &kLanguages[0]}, hooks);
      testing::draw_chrome(gui, *app, hooks);
    });
  }
  void settle() {
    for (int i = 0; i < 3; ++i) frame();
  }
  // Every text the last frame showed or announced.
  std::vector<std::string> shown() const {
    std::vector<std::string> texts;
    for (const WidgetRecord& record : h.log().records()) {
      for (const std::string* text : {&record.id, &record.text, &record.label}) {
        if (!text->empty()) texts.push_back(*text);
      }
    }
    return texts;
  }
  bool shows(std::string_view text) const {
    for (const std::string& seen : shown()) {
      if (seen.find(text) != std::string::npos) return true;
    }
    return false;
  }
  std::string dump() const {
    std::string all;
    for (const std::string& seen : shown()) all += seen + " | ";
    return all;
  }
  // The first app of the built-in profile that is not the launcher's own.
  const AppRow& photo() const { return *find_app_row(app->apps, "photo"); }

  // A refresh in which every app's download index could not be fetched.
  void failed_refresh() {
    std::vector<native::BackendEvent> events{native::event::RefreshStarted{}};
    for (const AppRow& row : app->apps) {
      events.push_back(native::event::AppCheck{
          native::CheckNotAvailable{"https://downloads.example.test/index.json: no answer within 60 s",
                                    native::CheckFault::Offline},
          row.id(), false});
    }
    events.push_back(native::event::RefreshFinished{std::nullopt, backend->unix_now(), 0});
    backend->push(std::move(events));
  }

  HeadlessFrame h{{1280.0f, 900.0f}};
  PlatformHooks hooks;
  std::optional<LauncherApp> app;
};

TEST_F(CardStates, AFailedCheckShowsOneStateAndIsTriedAgainSoon) {
  for (const char* code : {"en", "ar"}) {
    SCOPED_TRACE(code);
    set_language(*language_by_code(code));
    app.emplace(make_app());
    app->settings.language = code;  // the frame keeps to the window's language
    for (AppRow& row : app->apps) row.install_state_known = true;
    settle();
    (void)sent();
    failed_refresh();
    settle();

    // The card: why, and what helps; not "not available here" beside "coming soon".
    EXPECT_TRUE(shows(tr("Offline"))) << dump();
    EXPECT_FALSE(shows(tr("Not available here"))) << dump();
    EXPECT_FALSE(shows(tr("Coming soon"))) << dump();
    const WidgetRecord* again = h.log().find(tr("Check for updates"));
    ASSERT_NE(again, nullptr) << dump();

    // The status line: the check failed, and the next one is due in four or five minutes (240 s
    // give or take a fifth).
    const std::string line = h.log().find("check-line")->label;
    EXPECT_FALSE(line.starts_with(fill_placeholders(tr("Checked {ago}"), {{"ago", ""}}))) << line;
    // The minutes take the language's plural: Arabic says "دقائق" for three to ten.
    const bool english = std::string_view(code) == "en";
    const auto next = [&](const char* minutes) {
      return english ? "next check in " + std::string(minutes) + " min"
                     : "التحقق التالي خلال " + std::string(minutes) + " دقائق";
    };
    const std::string four =
        fill_placeholders(tr("Check failed {ago} · {next}"), {{"ago", tr("just now")}, {"next", next("4")}});
    const std::string five =
        fill_placeholders(tr("Check failed {ago} · {next}"), {{"ago", tr("just now")}, {"next", next("5")}});
    EXPECT_TRUE(line == four || line == five) << line;

    // Nothing is asked before the retry is due; once it is, a check starts by itself. (The frame
    // that brought the answers looked at the schedule before it read them.)
    (void)sent();
    frame();
    EXPECT_EQ(sent(), std::vector<std::string>{});
    backend->clock().advance(290);
    frame();
    EXPECT_EQ(sent(), std::vector<std::string>{"Refresh"});

    // "Check for updates" on the card asks at once.
    backend->push(native::event::RefreshStarted{});
    frame();
    (void)sent();
    h.click_at(h.log().find(tr("Check for updates"))->rect.centre(), [&] { frame(); });
    EXPECT_EQ(sent(), std::vector<std::string>{"Refresh:force"});
  }
  set_language(kLanguages[0]);
}

TEST_F(CardStates, AnAnsweredCheckAfterAFailedOneSaysCheckedAgain) {
  settle();
  failed_refresh();
  settle();
  backend->push(std::vector<native::BackendEvent>{
      native::event::RefreshStarted{}, native::event::AppCheck{native::CheckComingSoon{}, "photo", false},
      native::event::RefreshFinished{std::nullopt, backend->unix_now(), 0}});
  // The other apps still hold the failed answer: the check is still a failed one.
  settle();
  EXPECT_TRUE(h.log().find("check-line")->label.starts_with("Check failed")) << h.log().find("check-line")->label;
  std::vector<native::BackendEvent> answered{native::event::RefreshStarted{}};
  for (const AppRow& row : app->apps)
    answered.push_back(native::event::AppCheck{native::CheckComingSoon{}, row.id(), false});
  answered.push_back(native::event::RefreshFinished{std::nullopt, backend->unix_now(), 0});
  backend->push(std::move(answered));
  settle();
  EXPECT_TRUE(h.log().find("check-line")->label.starts_with("Checked just now")) << h.log().find("check-line")->label;
  EXPECT_EQ(app->failed_checks, 0u);
}

// A channel build reads "X.Y.Z rN" wherever it is named: the installed one keeps its name once a
// newer one is known.
TEST_F(CardStates, TheInstalledBuildKeepsItsNameOnceAnUpdateIsKnown) {
  for (const char* code : {"en", "ar"}) {
    SCOPED_TRACE(code);
    set_language(*language_by_code(code));
    app.emplace(make_app());
    app->settings.language = code;  // the frame keeps to the window's language
    for (AppRow& row : app->apps) row.install_state_known = true;
    settle();
    const std::string& name = photo().app->name;
    const auto offer = [&](const std::string& version, const std::string& title) {
      model::Release release = testing::release_with(version, {"photo-" + version + "-windows-x64.msi"});
      release.name = name + " " + title;
      backend->push(
          std::vector<native::BackendEvent>{native::event::AppCheck{native::CheckFound{release}, "photo", false},
                                            native::event::InstalledChanged{"photo", testing::installed_at("1.0.1")}});
      settle();
    };
    offer("1.0.1", "1.0.0 r1");
    const std::string installed = std::string(tr("Installed")) + " 1.0.0 r1";
    EXPECT_TRUE(shows(installed)) << dump();
    offer("1.1.1", "1.1.0 r1");
    EXPECT_TRUE(shows("1.1.0 r1")) << dump();
    EXPECT_TRUE(shows(installed)) << dump();
    EXPECT_FALSE(shows("1.0.1")) << "the package version is not a second name: " << dump();
    EXPECT_FALSE(shows("1.1.1")) << dump();
  }
  set_language(kLanguages[0]);
}

// A download that failed for good says so on its card, keeps the action that tries again, and
// says it until the next attempt reports.
TEST_F(CardStates, ADownloadThatFailedForGoodSaysSoUntilTheNextAttempt) {
  for (const char* code : {"en", "ar"}) {
    SCOPED_TRACE(code);
    set_language(*language_by_code(code));
    app.emplace(make_app());
    app->settings.language = code;  // the frame keeps to the window's language
    for (AppRow& row : app->apps) row.install_state_known = true;
    settle();
    backend->push(native::event::AppCheck{
        native::CheckFound{testing::release_with("1.0.0", {"photo-1.0.0-windows-x64.msi"})}, "photo", false});
    settle();
    const auto install_button = [&]() -> const WidgetRecord* {
      for (const WidgetRecord& record : h.log().records()) {
        if (record.role == WidgetRole::Button && record.text == tr("Install") && record.enabled) return &record;
      }
      return nullptr;
    };
    ASSERT_NE(install_button(), nullptr) << dump();
    const std::string available = std::string(tr("Available to install"));
    ASSERT_TRUE(shows(available)) << dump();

    backend->push(
        native::event::Progress{native::DownloadProgress{native::ProgressStage::Reconnecting, 0, 5000}, "photo"});
    settle();
    ASSERT_TRUE(shows(tr("Reconnecting…"))) << dump();
    backend->push(std::vector<native::BackendEvent>{
        native::event::PartialDownload{std::nullopt, "photo"},
        native::event::Notice{true,
                              std::string(native::kDownloadFailedPrefix) +
                                  "couldn't connect: SSL: no alternative certificate subject name matches",
                              "photo"}});
    settle();
    EXPECT_TRUE(shows(tr("Download failed"))) << dump();
    EXPECT_FALSE(shows(available)) << "one state on the card: " << dump();
    EXPECT_FALSE(shows(tr("Download paused"))) << dump();
    // What helps: the card's main action is back and asks again.
    const WidgetRecord* again = install_button();
    ASSERT_NE(again, nullptr) << dump();
    (void)sent();
    h.click_at(again->rect.centre(), [&] { frame(); });
    const std::vector<std::string> asked = sent();
    EXPECT_EQ(std::count(asked.begin(), asked.end(), "Install:photo"), 1) << ::testing::PrintToString(asked);
    // Still said until the next attempt reports; then the card follows that attempt.
    settle();
    EXPECT_TRUE(shows(tr("Download failed"))) << dump();
    backend->push(
        native::event::Progress{native::DownloadProgress{native::ProgressStage::Downloading, 10, 5000}, "photo"});
    settle();
    EXPECT_FALSE(shows(tr("Download failed"))) << dump();
  }
  set_language(kLanguages[0]);
}

// The hover text of the first record that has one and whose text is `text`.
std::string hover_of(const HeadlessFrame& h, std::string_view text) {
  for (const WidgetRecord& record : h.log().records()) {
    if ((record.text == text || record.label == text) && !record.description.empty()) return record.description;
  }
  return {};
}

// A download that keeps failing the same lasting way says why while it retries, and at the end
// says which app could not be downloaded and why, in the window's language.
TEST_F(CardStates, AFailingDownloadSaysWhyWhileItRetriesAndWhenItEnds) {
  const std::string reason = "the server's certificate is for another name";
  const struct {
    const char* code;
    const char* reason;  // as the window says it
  } languages[] = {{"en", "the server's certificate is for another name"}, {"ar", "شهادة الخادم صادرة لاسم آخر"}};
  for (const auto& language : languages) {
    SCOPED_TRACE(language.code);
    set_language(*language_by_code(language.code));
    app.emplace(make_app());
    app->settings.language = language.code;
    for (AppRow& row : app->apps) row.install_state_known = true;
    settle();
    backend->push(native::event::AppCheck{
        native::CheckFound{testing::release_with("1.0.0", {"photo-1.0.0-windows-x64.msi"})}, "photo", false});
    settle();
    backend->push(native::event::Progress{
        native::DownloadProgress{native::ProgressStage::Reconnecting, 0, 5000, reason}, "photo"});
    settle();
    ASSERT_TRUE(shows(tr("Reconnecting…"))) << dump();
    EXPECT_EQ(hover_of(h, tr("Reconnecting…")),
              fill_placeholders(tr("Reconnecting: {reason}"), {{"reason", language.reason}}));

    backend->push(std::vector<native::BackendEvent>{
        native::event::PartialDownload{std::nullopt, "photo"},
        native::event::Notice{true, std::string(native::kDownloadFailedPrefix) + reason, "photo"}});
    settle();
    const std::string name = photo().app->name;
    EXPECT_TRUE(shows(
        fill_placeholders(tr("Couldn't download {name}: {reason}"), {{"name", name}, {"reason", language.reason}})))
        << dump();
    EXPECT_EQ(hover_of(h, tr("Download failed")),
              fill_placeholders(tr("Couldn't download: {f}"), {{"f", language.reason}}));
    EXPECT_FALSE(shows(reason) && std::string_view(language.code) != "en") << "no English left: " << dump();
  }
  set_language(kLanguages[0]);
}

// Whatever the engine ends a job with reaches the user in the window's language, after the name
// of the app it is about; a reason that names the app already says it alone.
TEST_F(CardStates, AFailedJobSaysSoInTheWindowsLanguageWithTheAppsName) {
  struct Case {
    const char* code;
    std::optional<native::ProgressStage> stage;  // the job's last stage
    std::string message;                         // as the engine ends the job
    std::string toast;                           // with {name} for the app's name
  };
  const std::vector<Case> cases = {
      {"en", native::ProgressStage::Installing, "the Windows Installer stopped with error 1627",
       "Couldn't install {name}: the Windows Installer stopped with error 1627"},
      {"ar", native::ProgressStage::Installing, "the Windows Installer stopped with error 1627",
       "تعذّر تثبيت {name}: توقف مثبّت Windows بالخطأ 1627"},
      {"de", native::ProgressStage::Installing, "Windows didn't allow the install (administrator permission is needed)",
       "{name} konnte nicht installiert werden: Windows hat die Installation nicht erlaubt (Administratorrechte sind "
       "nötig)"},
      {"ar", native::ProgressStage::Removing,
       "another installation is in progress. Wait for it to finish, then try again.",
       "تعذّرت إزالة {name}: هناك تثبيت آخر قيد التنفيذ. انتظر حتى ينتهي، ثم حاول مرة أخرى."},
      {"ru", std::nullopt, "the latest release hasn't been found yet. Check for updates first.",
       "Не удалось установить {name}: последний выпуск ещё не найден. Сначала проверьте обновления."},
      {"ar", native::ProgressStage::Removing, "{name} isn't installed", "{name} غير مثبّت"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.code) + ": " + c.message);
    set_language(*language_by_code(c.code));
    app.emplace(make_app());
    app->settings.language = c.code;
    for (AppRow& row : app->apps) row.install_state_known = true;
    settle();
    const std::string name = photo().app->name;
    if (c.stage) backend->push(native::event::Progress{native::DownloadProgress{*c.stage, 0, 0}, "photo"});
    backend->push(native::event::Notice{true, fill_placeholders(c.message, {{"name", name}}), "photo"});
    settle();
    EXPECT_TRUE(shows(fill_placeholders(c.toast, {{"name", name}}))) << dump();
  }
  set_language(kLanguages[0]);
}

}  // namespace
}  // namespace tolvane::ui
