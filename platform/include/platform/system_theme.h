#pragma once
// Whether the system asks apps for a dark or a light look, watched while the program runs.
//
// | system  | where                                                                            |
// |---------|----------------------------------------------------------------------------------|
// | Windows | HKCU "Software\Microsoft\Windows\CurrentVersion\Themes\Personalize" DWORD value  |
// |         | "AppsUseLightTheme" (0 dark), watched with RegNotifyChangeKeyValue               |
// | Linux   | "color-scheme" of "org.freedesktop.appearance" through the desktop's settings    |
// |         | portal (org.freedesktop.portal.Settings), watched through its SettingChanged     |

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "platform/registry.h"

namespace tolvane::platform {

inline constexpr std::string_view kPersonalizeKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
inline constexpr std::string_view kAppsUseLightTheme = "AppsUseLightTheme";

class SystemThemeWatch {
 public:
  virtual ~SystemThemeWatch() = default;
  // True for dark, false for light; none while the system states no preference or cannot be
  // asked. Cheap: it answers what the watch last learnt.
  virtual std::optional<bool> dark() const = 0;
};

// Reads the system's theme and watches it until destroyed; `changed` runs on the watch's own
// thread after each change of the answer. Never fails: a system that cannot be asked answers none.
std::unique_ptr<SystemThemeWatch> watch_system_theme(std::function<void()> changed);

// The portal's "color-scheme": 1 prefers dark, 2 prefers light, 0 and anything else no preference.
std::optional<bool> dark_from_colour_scheme(std::uint32_t scheme);

// The Windows reading on any registry: "AppsUseLightTheme" as a DWORD, 0 dark and any other number
// light; none when the key or the value is missing or not a number.
std::optional<bool> dark_from_registry(const Registry& registry);

}  // namespace tolvane::platform
