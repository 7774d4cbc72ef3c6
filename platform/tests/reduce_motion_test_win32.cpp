/*
 * Changes UserPreferencesMask in the current user's system registry and checks that
 * system_reduce_motion() follows it without a restart. SavedMask reads the old value when built
 * and puts it back when destroyed, so it has to exist before the first write.
 */
#include <gtest/gtest.h>

#include <optional>

#include "platform/reduce_motion.h"

namespace tolvane::platform {
namespace {

constexpr const char* kDesktopKey = "Control Panel\\Desktop";
constexpr const char* kMask = "UserPreferencesMask";

// Puts the user's own value back at the end.
class SavedMask {
 public:
  SavedMask() : registry_(open_system_registry()) {
    auto key = registry_->open_key(Hive::CurrentUser, kDesktopKey);
    if (key) {
      auto value = (*key)->read(kMask);
      if (value) saved_ = *value;
    }
  }
  // Being a destructor, this also runs when a failed ASSERT ends the test early.
  ~SavedMask() {
    auto key = registry_->create_user_key(kDesktopKey);
    if (!key) return;
    // With nothing read at the start, saved_ is empty and the test's own value is deleted instead
    // of being left behind.
    if (saved_) {
      (void)(*key)->write(kMask, *saved_);
    } else {
      (void)(*key)->delete_value(kMask);
    }
  }
  void write(const RegistryValue& value) {
    auto key = registry_->create_user_key(kDesktopKey);
    ASSERT_TRUE(key) << key.error();
    ASSERT_TRUE((*key)->write(kMask, value));
  }
  void remove() {
    auto key = registry_->create_user_key(kDesktopKey);
    ASSERT_TRUE(key) << key.error();
    ASSERT_TRUE((*key)->delete_value(kMask));
  }

 private:
  std::unique_ptr<Registry> registry_;
  std::optional<RegistryValue> saved_;
};

TEST(ReduceMotionWin32, ReadsTheSystemsPreferencesMask) {
  SavedMask mask;
  mask.write(RegistryValue::binary({0x9E, 0x1E, 0x07, 0x80, 0x10, 0x00, 0x00, 0x00}));
  EXPECT_TRUE(system_reduce_motion());
  mask.write(RegistryValue::binary({0x9E, 0x1E, 0x07, 0x80, 0x12, 0x00, 0x00, 0x00}));
  EXPECT_FALSE(system_reduce_motion());
  // Five zero bytes have bit 0x02 clear and would mean reduced motion, so the type number alone
  // makes this false.
  mask.write(RegistryValue{static_cast<RegistryType>(12), {0, 0, 0, 0, 0}});
  EXPECT_FALSE(system_reduce_motion()) << "a type above REG_QWORD";
  mask.write(RegistryValue::binary({0, 0, 0, 0}));
  EXPECT_FALSE(system_reduce_motion()) << "too short";
  mask.remove();
  EXPECT_FALSE(system_reduce_motion()) << "absent";
}

}  // namespace
}  // namespace tolvane::platform
