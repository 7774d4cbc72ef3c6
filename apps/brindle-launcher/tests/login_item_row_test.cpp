// The settings page's "Start Tolvane when I log in" row on the program's own log-in item: a click
// writes or removes this system's entry, and the row shows what the system holds.

#include <gtest/gtest.h>

#include "frame/pages_frame_fixture.h"
#include "launcher_platform_hooks.h"
#include "login_item_entry.h"
#include "native/autostart/autostart.h"
#include "platform/login_item.h"
#include "program_parts.h"
#include "ui/views/settings_page.h"

namespace tolvane::launcher {
namespace {

class LoginItemRow : public ui::testing::PagesFrame {};

TEST_F(LoginItemRow, TheSwitchWritesAndRemovesTheSystemsEntry) {
  const testing::SystemLoginEntry entry;
  PlatformHooks hooks(program_parts().login_item, [] { return false; });
  const ui::PlatformHooks table = ui_platform_hooks(hooks);
  use_feed_mode();
  ui::LauncherApp app = make_app();
  const auto draw = [&](ui::Ui& ui) { ui::settings_sections(ui, app, table); };

  h.frame(draw);
  ASSERT_TRUE(shown("login-item")) << "the row is drawn once the log-in item is known";
  EXPECT_EQ(h.record("login-item").label, "Start Tolvane when I log in");
  EXPECT_FALSE(h.record("login-item").selected);
  EXPECT_FALSE(entry.command());

  click("login-item", draw);
  const Result<std::filesystem::path> program = platform::login_item_program();
  ASSERT_TRUE(program);
  EXPECT_EQ(entry.command(), platform::run_value_text(*program));
  EXPECT_TRUE(h.record("login-item").selected);
  EXPECT_TRUE(app.toasts.empty());

  click("login-item", draw);
  EXPECT_FALSE(entry.command());
  EXPECT_FALSE(h.record("login-item").selected);

  // Changed outside the program: the next frame shows the system's state.
  ASSERT_TRUE(native::set_autostart(true));
  h.frame(draw);
  EXPECT_TRUE(h.record("login-item").selected);
  ASSERT_TRUE(native::set_autostart(false));
  h.frame(draw);
  EXPECT_FALSE(h.record("login-item").selected);
  EXPECT_TRUE(app.toasts.empty());
}

}  // namespace
}  // namespace tolvane::launcher
