/*
 * Looks up the current user's desktop preference bytes and reports reduced motion when one bit is
 * clear; a missing key or value answers false.
 */
#include "platform/reduce_motion.h"

namespace tolvane::platform {

bool reduce_motion_from_preferences_mask(const RegistryValue& value) {
  if (static_cast<std::uint32_t>(value.type) > static_cast<std::uint32_t>(RegistryType::Qword)) return false;
  if (value.data.size() < 5) return false;
  // A fifth byte of 0x10 gives true, 0x12 gives false.
  return (value.data[4] & 0x02) == 0;
}

bool reduce_motion_from_registry(const Registry& registry) {
  auto key = registry.open_key(Hive::CurrentUser, "Control Panel\\Desktop");
  if (!key) return false;
  auto value = (*key)->read("UserPreferencesMask");
  return value && reduce_motion_from_preferences_mask(*value);
}

}  // namespace tolvane::platform
