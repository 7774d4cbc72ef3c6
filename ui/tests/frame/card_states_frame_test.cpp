// What the window says of an app after the backend reported it, through the
// frame logic and the real chrome and library: one state per card after a check
// that failed, the status line's account of that check and its retry, and one
// version text per release.

#include <gtest/gtest.h>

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
    for (AppRow &row : app->apps)
      row.install_state_known = true;
  }

  // One frame as the program runs it: the frame logic, then the chrome around
  // the library.
  void frame() {
    h.frame_gui([&](Gui &gui) {
      update_frame(*app, FrameEnvironment{h.now(), true, {}, &kLanguages[0]},
                   hooks);
      testing::draw_chrome(gui, *app, hooks);
    });
  }
  void settle() {
    for (int i = 0; i < 3; ++i)
      frame();
  }
  // Every text the last frame showed or announced.
  std::vector<std::string> shown() const {
    std::vector<std::string> texts;
    for (const WidgetRecord &record : h.log().records()) {
      for (const std::string *text :
           {&record.id, &record.text, &record.label}) {
        if (!text->empty())
          texts.push_back(*text);
      }
    }
    return texts;
  }
  bool shows(std::string_view text) const {
    for (const std::string &seen : shown()) {
      if (seen.find(text) != std::string::npos)
        return true;
    }
    return false;
  }
  std::string dump() const {
    std::string all;
    for (const std::string &seen : shown())
      all += seen + " | ";
    return all;
  }
  // The first app of the built-in profile that is not the launcher's own.
  const AppRow &photo() const { return *find_app_row(app->apps, "photo"); }

  // A refresh in which every app's download index could not be fetched.
  void failed_refresh() {
    std::vector<native::BackendEvent> events{native::event::RefreshStarted{}};
    for (const AppRow &row : app->apps) {
      events.push_back(native::event::AppCheck{
          native::CheckNotAvailable{"https://downloads.example.test/"
                                    "index.json: no answer within 60 s",
                                    native::CheckFault::Offline},
          row.id(), false});
    }
    events.push_back(
        native::event::RefreshFinished{std::nullopt, backend->unix_now(), 0});
    backend->push(std::move(events));
  }

  HeadlessFrame h{{1280.0f, 900.0f}};
  PlatformHooks hooks;
  std::optional<LauncherApp> app;
};

// A channel build reads "X.Y.Z rN" wherever it is named: the installed one
// keeps its name once a newer one is known.
TEST_F(CardStates, TheInstalledBuildKeepsItsNameOnceAnUpdateIsKnown) {
  for (const char *code : {"en", "ar"}) {
    SCOPED_TRACE(code);
    set_language(*language_by_code(code));
    app.emplace(make_app());
    for (AppRow &row : app->apps)
      row.install_state_known = true;
    settle();
    const std::string &name = photo().app->name;
    const auto offer = [&](const std::string &version,
                           const std::string &title) {
      model::Release release = testing::release_with(
          version, {"photo-" + version + "-windows-x64.msi"});
      release.name = name + " " + title;
      backend->push(std::vector<native::BackendEvent>{
          native::event::AppCheck{native::CheckFound{release}, "photo", false},
          native::event::InstalledChanged{"photo",
                                          testing::installed_at("1.0.1")}});
      settle();
    };
    offer("1.0.1", "1.0.0 r1");
    const std::string installed = std::string(tr("Installed")) + " 1.0.0 r1";
    EXPECT_TRUE(shows(installed)) << dump();
    offer("1.1.1", "1.1.0 r1");
    EXPECT_TRUE(shows("1.1.0 r1")) << dump();
    EXPECT_TRUE(shows(installed)) << dump();
    EXPECT_FALSE(shows("1.0.1"))
        << "the package version is not a second name: " << dump();
    EXPECT_FALSE(shows("1.1.1")) << dump();
  }
  set_language(kLanguages[0]);
}

} // namespace
} // namespace tolvane::ui
