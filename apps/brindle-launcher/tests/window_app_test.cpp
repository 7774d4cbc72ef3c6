// The window application's own operations: the clear colours, the save interval and saving only
// what changed.

#include "window_app.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/path_text.h"

#include "program_parts.h"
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

}  // namespace
}  // namespace tolvane::launcher
