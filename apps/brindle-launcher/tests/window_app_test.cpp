// The window application's own operations: the clear colours, the save interval and saving only
// what changed.

#include "window_app.h"

#include <gtest/gtest.h>

#include <filesystem>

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

TEST(WindowApp, SavesTheSettingsFileOnlyAfterAChange) {
  testsupport::TempDir dir;
  UiHost host;
  auto ui = std::make_unique<testing::CountingUi>();
  testing::CountingUi& counting = *ui;
  host.app = std::move(ui);
  host.settings_path = dir / "storage.txt";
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

}  // namespace
}  // namespace tolvane::launcher
