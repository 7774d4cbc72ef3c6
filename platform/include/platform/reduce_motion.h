#pragma once
// Whether the user asked the system for less animation. Every failure reads as "no".
//
// | system  | where                                                                            |
// |---------|----------------------------------------------------------------------------------|
// | Windows | HKCU "Control Panel\Desktop" value "UserPreferencesMask"                         |
// | Linux   | GNOME's "enable-animations" (org.gnome.desktop.interface) read through the       |
// |         | desktop's settings portal (org.freedesktop.portal.Settings) on the session bus   |

#include "platform/registry.h"

namespace tolvane::platform {

// True when the system asks for less animation; read afresh on every call.
bool system_reduce_motion();

// The Windows rule on a "UserPreferencesMask" value: any type up to REG_QWORD (0 to 11), at least
// five bytes, and bit 0x02 of the fifth byte clear (the desktop's animations switched off).
bool reduce_motion_from_preferences_mask(const RegistryValue& value);

// The Windows reading on any registry: the rule above on HKCU "Control Panel\Desktop"
// "UserPreferencesMask"; false when the key or the value cannot be read.
bool reduce_motion_from_registry(const Registry& registry);

}  // namespace tolvane::platform
