#pragma once
// The launcher's logic step, run once per frame before the frame is drawn: the backend brought in
// line with the settings, the scheduled and focus-driven checks, the backend's events, desktop
// notifications of new updates, automatic updates, the way out and the minute repaint.

#include <functional>
#include <optional>

#include "ui/app/launcher_app.h"
#include "ui/app/platform_hooks.h"
#include "ui/i18n/translation_catalog.h"

namespace tolvane::ui {

// What the toolkit tells the logic step about the frame, and the one thing it can ask of it.
struct FrameEnvironment {
  double input_time = 0.0;      // the toolkit's input time of this frame, in seconds
  std::optional<bool> focused;  // the window's focus; none when the toolkit does not report it
  // Asks for a repaint of the window after this many seconds, even with no input.
  std::function<void(double seconds)> repaint_after;
  // The language followed when the settings name none that exists; null asks the system.
  const LanguageCatalog* system_language = nullptr;
};

// Seconds between rescans of the installed apps while nothing else asks for one, and the least
// time since the last rescan for which regaining the focus starts another.
inline constexpr std::int64_t kRescanInterval = 300;
inline constexpr std::int64_t kFocusRescanAfter = 29;
// The longest the window sleeps between two logic steps.
inline constexpr double kIdleRepaintSeconds = 60.0;
// The longest the library waits at start for the first repository list before it shows the
// profile's own (LauncherSetup::await_first_catalog).
inline constexpr double kFirstCatalogWaitSeconds = 5.0;

// One logic step. Requests go out through the app's backend; notifications and the quit through
// the hooks.
void update_frame(LauncherApp& app, const FrameEnvironment& frame, const PlatformHooks& hooks);

}  // namespace tolvane::ui
