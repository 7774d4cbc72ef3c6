// The window application's own operations: the clear colours, the save interval and saving only
// what changed, and the retries of a save the disk refused.

#include "window_app.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/path_text.h"

#include "program_parts.h"
#include "testsupport/failing_disk.h"
#include "testsupport/temp_dir.h"
#include "ui_fakes.h"

namespace tolvane::launcher {
namespace {

TEST(WindowApp, ClearColoursAndSaveIntervalAreTheWindowsOwn) {
  UiHost host;
  const WindowApp app(host, true, true);
  EXPECT_EQ(app.clear_colour(true), (std::array<float, 4>{18 / 255.0f, 19 / 255.0f, 22 / 255.0f, 1.0f}));
  EXPECT_EQ(app.clear_colour(false), (std::array<float, 4>{242 / 255.0f, 241 / 255.0f, 238 / 255.0f, 1.0f}));
  EXPECT_EQ(app.auto_save_interval(), std::chrono::seconds(30));
}

// A host whose UI keeps settings, saved to a settings file in a folder of its own.
struct SavingHost {
  SavingHost() {
    auto ui = std::make_unique<testing::CountingUi>();
    counting = ui.get();
    host.app = std::move(ui);
    host.settings_path = dir / "storage.txt";
  }
  testsupport::TempDir dir;
  UiHost host;
  testing::CountingUi* counting = nullptr;
};

TEST(WindowApp, SavesTheSettingsFileOnlyAfterAChange) {
  SavingHost saving;
  UiHost& host = saving.host;
  testing::CountingUi& counting = *saving.counting;
  WindowApp app(host, true, true);
  app.on_save();
  EXPECT_FALSE(std::filesystem::exists(*host.settings_path)) << "nothing changed since the window opened";
  counting.state.theme = ui::ThemeChoice::Light;
  app.on_save();
  ASSERT_EQ(stored_settings(*host.settings_path), counting.state);
  std::filesystem::remove(*host.settings_path);
  app.on_save();
  EXPECT_FALSE(std::filesystem::exists(*host.settings_path)) << "saved once per change";
}

struct CountingRepaint final : RepaintTarget {
  void request_repaint() override { ++requests; }
  int requests = 0;
};

// A damaged settings file: the first save keeps its bytes beside it and the window tells the
// user once, naming the copy, on a frame of its own (the auto-save draws none).
TEST(WindowApp, TellsOnceWhenADamagedSettingsFileIsReplaced) {
  SavingHost saving;
  UiHost& host = saving.host;
  testing::CountingUi& counting = *saving.counting;
  { std::ofstream(*host.settings_path, std::ios::binary) << "{\"settings\": \"(repositories:["; }
  auto repaint = std::make_shared<CountingRepaint>();
  WindowApp app(host, true, true, WindowApp::Opening::AsOpened, repaint);
  counting.state.theme = ui::ThemeChoice::Light;
  app.on_save();
  EXPECT_EQ(repaint->requests, 1);
  counting.state.theme = ui::ThemeChoice::Dark;
  app.on_save();
  const std::filesystem::path copy = saving.dir / "storage.txt.bad";
  std::ifstream in(copy, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()),
            "{\"settings\": \"(repositories:[");
  ASSERT_EQ(counting.notices.size(), 1u);
  EXPECT_NE(counting.notices[0].find(platform::path_text(copy)), std::string::npos) << counting.notices[0];
  EXPECT_EQ(stored_settings(*host.settings_path), counting.state);
  EXPECT_EQ(repaint->requests, 1) << "a quiet save asks for no frame";
}

// Settings that do not all read (a value a newer program wrote, an integer out of range, a nesting
// flood): a start keeps the file's exact bytes beside it before anything is saved, applies every
// field that reads and tells the user once; a second start and the saves after it tell nothing more.
TEST(WindowApp, AStartOnSettingsThatDoNotAllReadKeepsACopyAndTellsOnce) {
  const std::string flood(1'000'000, '(');
  const struct {
    const char* name;
    std::string settings;  // the text under "settings", as the map holds it (quotes escaped)
    void (*expect)(ui::Settings&);
  } cases[] = {
      {"unknown value", "(view:Bogus,theme:Dark,language:\\\"ar\\\")",
       [](ui::Settings& s) {
         s.theme = ui::ThemeChoice::Dark;
         s.language = "ar";
       }},
      {"unknown repository status",
       "(kesmark:(repositories:[(id:\\\"tools\\\",url:\\\"https://tools.example/r\\\",public_key:\\\"KEY\\\","
       "status:Revoked)]),theme:Light)",
       [](ui::Settings& s) {
         feed::RepositoryConfig tools;
         tools.id = "tools";
         tools.url = "https://tools.example/r";
         tools.public_key = "KEY";
         s.kesmark.repositories = {tools};
         s.theme = ui::ThemeChoice::Light;
       }},
      {"overlong value", "(kesmark:(navigation_width:1000000000000000000000),theme:Dark)",
       [](ui::Settings& s) { s.theme = ui::ThemeChoice::Dark; }},
      {"nesting flood", "(view:Table,hidden:" + flood, [](ui::Settings& s) { s.view = ui::ViewMode::Table; }},
  };
  for (const auto& c : cases) {
    SavingHost saving;
    UiHost& host = saving.host;
    testing::CountingUi& counting = *saving.counting;
    const std::string bytes = "{\r\n    \"window\": \"x\",\r\n    \"settings\": \"" + c.settings + "\",\r\n}";
    { std::ofstream(*host.settings_path, std::ios::binary) << bytes; }
    ui::Settings expected = ui::default_settings();
    c.expect(expected);

    apply_stored_settings(host);
    EXPECT_EQ(counting.state, expected) << c.name;
    const std::filesystem::path copy = saving.dir / "storage.txt.bad";
    ASSERT_TRUE(std::filesystem::exists(copy)) << c.name << ": kept before the first save";
    ASSERT_EQ(counting.notices.size(), 1u) << c.name;
    EXPECT_NE(counting.notices[0].find(platform::path_text(copy)), std::string::npos) << counting.notices[0];

    // Started again before anything was saved: the same copy, nothing told twice.
    apply_stored_settings(host);
    EXPECT_EQ(counting.notices.size(), 1u) << c.name;

    WindowApp app(host, true, true);
    counting.state.view = ui::ViewMode::Table;
    counting.state.sort_descending = true;
    app.on_save();
    counting.state.sort_descending = false;
    app.on_save();
    EXPECT_EQ(counting.notices.size(), 1u) << c.name;
    std::ifstream in(copy, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), bytes) << c.name;
    EXPECT_FALSE(std::filesystem::exists(saving.dir / "storage.txt.bad.2")) << c.name;
    EXPECT_EQ(stored_settings(*host.settings_path), counting.state) << c.name;
  }
}

// A disk that refuses the save: the window's next auto-save comes after the saver's back-off
// rather than the usual interval, the user is told once what failed, and once a save went
// through the interval is the usual one again.
TEST(WindowApp, AFailedSaveBringsTheNextAutoSaveForward) {
  SavingHost saving;
  UiHost& host = saving.host;
  testing::CountingUi& counting = *saving.counting;
  auto repaint = std::make_shared<CountingRepaint>();
  WindowApp app(host, true, true, WindowApp::Opening::AsOpened, repaint);
  testsupport::FailingDisk disk(saving.dir.path());
  counting.state.theme = ui::ThemeChoice::Light;
  app.on_save();
  EXPECT_FALSE(std::filesystem::exists(*host.settings_path));
  EXPECT_LE(app.auto_save_interval(), kFirstRetryDelay);
  ASSERT_EQ(counting.notices.size(), 1u);
  EXPECT_NE(counting.notices[0].find(platform::path_text(saving.dir.path())), std::string::npos) << counting.notices[0];
  EXPECT_EQ(repaint->requests, 1);
  app.on_save();
  EXPECT_GT(app.auto_save_interval(), kFirstRetryDelay);
  EXPECT_LE(app.auto_save_interval(), 2 * kFirstRetryDelay);
  EXPECT_EQ(counting.notices.size(), 1u) << "told once for the same failure";

  disk.heal();
  app.on_save();
  EXPECT_EQ(stored_settings(*host.settings_path), counting.state);
  EXPECT_EQ(app.auto_save_interval(), kAutoSaveInterval);
  EXPECT_EQ(counting.notices.size(), 1u);
}

}  // namespace
}  // namespace tolvane::launcher
