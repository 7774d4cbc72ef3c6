/*
 * Turns the desktop's two ways of stating a light or dark preference, a portal number and a
 * registry value, into one optional answer, where empty means that the system gave none.
 */
#include "platform/system_theme.h"

namespace tolvane::platform {

std::optional<bool> dark_from_colour_scheme(std::uint32_t scheme) {
  if (scheme == 1) return true;
  if (scheme == 2) return false;
  return std::nullopt;
}

std::optional<bool> dark_from_registry(const Registry& registry) {
  const Result<std::unique_ptr<RegistryKey>> key = registry.open_key(Hive::CurrentUser, kPersonalizeKey);
  if (!key) return std::nullopt;
  const Result<RegistryValue> value = (*key)->read(kAppsUseLightTheme);
  if (!value) return std::nullopt;
  const std::optional<std::uint32_t> light = value_u32(*value);
  if (!light) return std::nullopt;
  // The value says whether light is on, so 0 means dark and every other number light.
  return *light == 0;
}

}  // namespace tolvane::platform
