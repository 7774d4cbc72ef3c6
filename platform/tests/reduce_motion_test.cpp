/*
 * Checks how the Windows UserPreferencesMask value becomes a yes or no on reduced motion. The
 * first test feeds hand-made values straight to the rule; the second lets the lookup find the
 * value in an in-memory registry. The expected answer is true when bit 0x02 of the fifth byte is
 * clear, and false when the key or value is missing, too short or of a type number above 11.
 */
#include "platform/reduce_motion.h"

#include <gtest/gtest.h>

#include "testsupport/registry_fixture.h"

namespace tolvane::platform {
namespace {

constexpr const char* kDesktopKey = "Control Panel\\Desktop";

// A mask whose fifth byte is `fifth`, the others all set.
RegistryValue mask(RegistryType type, std::uint8_t fifth, std::size_t size = 8) {
  std::vector<std::uint8_t> bytes(size, 0xFF);
  // A size of 4 has no fifth byte, so `fifth` is dropped and the value is four 0xFF bytes.
  if (size > 4) bytes[4] = fifth;
  return RegistryValue{type, bytes};
}

TEST(ReduceMotion, PreferencesMaskRule) {
  struct Case {
    const char* what;
    RegistryValue value;
    bool reduce;
  };
  // 0xFD is 1111 1101, so bit 0x02 is clear though its neighbours are set; 0x02 is that bit alone.
  // Types 0, 4 and 11 still count, while 12 does not.
  const Case cases[] = {
      {"animation bit clear", mask(RegistryType::Binary, 0xFD), true},
      {"animation bit set", mask(RegistryType::Binary, 0x02), false},
      {"only the animation bit counts", mask(RegistryType::Binary, 0x00), true},
      {"exactly five bytes", mask(RegistryType::Binary, 0x00, 5), true},
      {"four bytes", mask(RegistryType::Binary, 0x00, 4), false},
      {"empty", RegistryValue{RegistryType::Binary, {}}, false},
      {"type 0", mask(RegistryType::None, 0x00), true},
      {"a DWORD's bytes", mask(RegistryType::Dword, 0x00), true},
      {"type 11", mask(RegistryType::Qword, 0x00), true},
      {"type 12", mask(static_cast<RegistryType>(12), 0x00), false},
      {"a huge type number", mask(static_cast<RegistryType>(0xFFFF0003), 0x00), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(reduce_motion_from_preferences_mask(c.value), c.reduce) << c.what;
  }
}

TEST(ReduceMotion, ReadsTheDesktopKeyOfTheCurrentUser) {
  testsupport::RegistryFixture registry;
  EXPECT_FALSE(reduce_motion_from_registry(registry)) << "no key";
  registry.add_key(Hive::CurrentUser, kDesktopKey);
  EXPECT_FALSE(reduce_motion_from_registry(registry)) << "no value";
  registry.set(Hive::CurrentUser, kDesktopKey, "UserPreferencesMask",
               RegistryValue::binary({0x9E, 0x1E, 0x07, 0x80, 0x10, 0x00, 0x00, 0x00}));
  EXPECT_TRUE(reduce_motion_from_registry(registry));
  // 0x12 is 0x10 with bit 0x02 added, so this one bit flips the answer.
  registry.set(Hive::CurrentUser, kDesktopKey, "UserPreferencesMask",
               RegistryValue::binary({0x9E, 0x1E, 0x07, 0x80, 0x12, 0x00, 0x00, 0x00}));
  EXPECT_FALSE(reduce_motion_from_registry(registry));
  // Read from here, five zero bytes would mean reduced motion; false shows that the user's 0x12
  // still decides.
  registry.set(Hive::LocalMachine, kDesktopKey, "UserPreferencesMask", RegistryValue::binary({0, 0, 0, 0, 0}));
  EXPECT_FALSE(reduce_motion_from_registry(registry)) << "HKLM does not count";
}

}  // namespace
}  // namespace tolvane::platform
