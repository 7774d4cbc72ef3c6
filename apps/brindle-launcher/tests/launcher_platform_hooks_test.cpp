/*
 * Checks the launcher's answers to the UI's platform questions, first on the `PlatformHooks`
 * object and then through the function table built from it. Login item and reduced motion are
 * answered by callables handed to the constructor, which are asked again on each call, so the
 * tests change shared values between calls to prove that nothing is cached. The tray and quit
 * answers are plain flags on the object. The table works on that same object, so the object has to
 * outlive it.
 */
#include "launcher_platform_hooks.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tolvane::launcher {
namespace {

TEST(PlatformHooks, FixedAnswersAndFlags) {
  PlatformHooks hooks;
  EXPECT_TRUE(hooks.draws_window_frame());
  EXPECT_FALSE(hooks.supports_current_desktop());
  EXPECT_FALSE(hooks.tray_available());
  hooks.has_tray = true;
  EXPECT_TRUE(hooks.tray_available());
  EXPECT_FALSE(hooks.quit_requested);
  hooks.request_quit();
  // Asking twice is harmless: the request is a flag, not a count.
  hooks.request_quit();
  EXPECT_TRUE(hooks.quit_requested);
}

TEST(PlatformHooks, LoginItemGoesThroughTheModule) {
  auto enabled = std::make_shared<bool>(false);
  // Shared pointers let the test and the callables stored in the hooks work on the same values.
  auto calls = std::make_shared<std::vector<bool>>();
  PlatformHooks hooks(LoginItem{[enabled] { return *enabled; },
                                [enabled, calls](bool on) -> Result<void> {
                                  // Recorded before the failure is returned, so the refused call
                                  // counts too and the list ends as true, false.
                                  calls->push_back(on);
                                  if (on) return make_error("couldn't change the startup list (Access is denied)");
                                  *enabled = false;
                                  return {};
                                }});
  EXPECT_EQ(hooks.login_item_state(), std::optional<bool>(false));
  *enabled = true;  // changed outside the program: the next question sees it
  EXPECT_EQ(hooks.login_item_state(), std::optional<bool>(true));
  const Result<void> on = hooks.set_login_item(true);
  // Stops the test here on an unexpected success, because the next line reads the error.
  ASSERT_FALSE(on);
  EXPECT_EQ(on.error(), "couldn't change the startup list (Access is denied)");
  EXPECT_TRUE(hooks.set_login_item(false));
  EXPECT_EQ(*calls, (std::vector<bool>{true, false}));
  EXPECT_EQ(hooks.login_item_state(), std::optional<bool>(false));
}

TEST(PlatformHooks, WithoutALoginItemModuleTheRowIsLeftOut) {
  const PlatformHooks hooks;
  // No value means there is nothing to ask, which differs from false, a login item that is
  // switched off.
  EXPECT_EQ(hooks.login_item_state(), std::nullopt);
  EXPECT_FALSE(hooks.set_login_item(true));
}

TEST(PlatformHooks, ReduceMotionAsksTheReaderEachTime) {
  auto answer = std::make_shared<bool>(false);
  const PlatformHooks hooks(LoginItem{}, [answer] { return *answer; });
  EXPECT_FALSE(hooks.system_reduce_motion());
  *answer = true;
  EXPECT_TRUE(hooks.system_reduce_motion());
}

TEST(PlatformHooks, TheUisTableCallsTheHooks) {
  auto enabled = std::make_shared<std::optional<bool>>(true);
  auto reduce = std::make_shared<bool>(true);
  PlatformHooks hooks(
      LoginItem{[enabled] { return enabled->value(); }, [](bool) -> Result<void> { return make_error("no"); }},
      [reduce] { return *reduce; });
  const ui::PlatformHooks table = ui_platform_hooks(hooks);
  EXPECT_TRUE(table.draws_window_frame());
  EXPECT_FALSE(table.supports_current_desktop());
  EXPECT_FALSE(table.tray_available());
  // Set after the table was built: the table must show the change, which a copy of the hooks would
  // miss.
  hooks.has_tray = true;
  EXPECT_TRUE(table.tray_available());
  EXPECT_EQ(table.login_item_state(), ui::LoginItemState::On);
  *enabled = false;
  EXPECT_EQ(table.login_item_state(), ui::LoginItemState::Off);
  EXPECT_EQ(table.set_login_item(true).error(), "no");
  EXPECT_TRUE(table.system_reduce_motion());
  table.request_quit();
  EXPECT_TRUE(hooks.quit_requested);

  PlatformHooks without_module;
  // The missing answer becomes a third state, Unknown, so the UI doesn't mistake it for Off.
  EXPECT_EQ(ui_platform_hooks(without_module).login_item_state(), ui::LoginItemState::Unknown);
}

}  // namespace
}  // namespace tolvane::launcher
