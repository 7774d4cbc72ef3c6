/*
 * Drives the theme watch through the real per-user registry value: the test writes 0, writes 1 and
 * deletes the value, each time waiting for the callback's count before it compares dark().
 */
#include <gtest/gtest.h>

#include <atomic>

#include "platform/system_theme.h"
#include "testsupport/wait.h"

namespace tolvane::platform {
namespace {

// Starts with no Personalize key and removes the value at the end.
class PersonalizeKey {
 public:
  PersonalizeKey() : registry_(open_system_registry()) { remove(); }
  ~PersonalizeKey() { remove(); }
  void write(std::uint32_t light) {
    auto key = registry_->create_user_key(kPersonalizeKey);
    ASSERT_TRUE(key) << key.error();
    ASSERT_TRUE((*key)->write(kAppsUseLightTheme, RegistryValue::dword(light)));
  }
  void remove() {
    // create_user_key makes the key when it is absent, so afterwards the key exists and only the
    // value is gone. The result of the deletion is dropped, since the value may not have been
    // there.
    if (auto key = registry_->create_user_key(kPersonalizeKey)) (void)(*key)->delete_value(kAppsUseLightTheme);
  }

 private:
  std::unique_ptr<Registry> registry_;
};

TEST(SystemThemeWatch, FollowsTheAppsThemeSettingWhileItRuns) {
  // Declared first, so the value is cleared before the watch starts and again after the watch has
  // gone.
  PersonalizeKey personalize;
  std::atomic<int> changes{0};
  const std::unique_ptr<SystemThemeWatch> watch = watch_system_theme([&] { ++changes; });
  EXPECT_EQ(watch->dark(), std::nullopt) << "no value";

  personalize.write(0);
  ASSERT_TRUE(testsupport::wait_until([&] { return changes == 1; })) << "no change seen";
  EXPECT_EQ(watch->dark(), std::optional<bool>(true));
  personalize.write(1);
  ASSERT_TRUE(testsupport::wait_until([&] { return changes == 2; }));
  EXPECT_EQ(watch->dark(), std::optional<bool>(false));
  personalize.remove();
  ASSERT_TRUE(testsupport::wait_until([&] { return changes == 3; }));
  EXPECT_EQ(watch->dark(), std::nullopt);
}

}  // namespace
}  // namespace tolvane::platform
