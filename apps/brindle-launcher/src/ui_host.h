#pragma once
// What the program's entry owns for the whole run and lends to every window, the frame pump and
// the tray-only loop.

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "launcher_platform_hooks.h"
#include "native/single_instance/channel.h"
#include "native/single_instance/single_instance.h"
#include "settings_file_saver.h"
#include "tray.h"
#include "ui/app/raw_input.h"
#include "ui/settings/settings.h"
#include "wake.h"

namespace tolvane::ui {
class Gui;
}

namespace tolvane::launcher {

// The UI that runs inside the window and the tray-only loop: LauncherApp with update_frame and
// show_frame behind it.
class UiApp {
 public:
  virtual ~UiApp() = default;
  // The per-frame logic: applies the backend's events and sends its requests; asks `context` for
  // a repaint within 60 seconds at the latest.
  virtual void update_frame(RepaintScheduler& context) = 0;
  // Draws one frame into the current window; none while the window draws without a toolkit.
  virtual void show_frame(ui::Gui* gui) = 0;
  // True while an app's job or the launcher's own update runs.
  virtual bool job_running() const = 0;
  // The setting "Keep running in the tray when the window is closed".
  virtual bool close_to_tray() const = 0;
  // The settings record the UI edits; none for a UI without one.
  virtual ui::Settings* settings() { return nullptr; }
  // A new window opened with `gui`: fonts go to its text engine, and the state of the previous
  // window's toolkit (visuals, theme, motion, toasts) is forgotten; notices told since stay for
  // the new window's first frame.
  virtual void window_opened(ui::Gui*) {}
  // Rewrites a frame's input before the toolkit sees it.
  virtual void raw_input(ui::RawInput&, const ui::WheelScale&) {}
  // The tray's "Check for Updates".
  virtual void request_refresh() {}
  // Apps with an update the user has not hidden, for the tray's tooltip.
  virtual std::size_t updates_available() const { return 0; }
  // Tells the user something that went wrong outside the UI's own logic: an error toast, drawn
  // from the next frame of a window on.
  virtual void show_notice(Notice) {}
};

struct UiHost {
  std::unique_ptr<UiApp> app;
  // Requests of the single-instance listener; never yields one when no listener runs.
  native::Receiver<native::InstanceRequest> instance_requests;
  // The run's GUI context outside any window; its take_repaint() serves the tray-only loop.
  std::shared_ptr<RunContext> context;
  TrayHost tray;  // tray_built: the first window's set-up (stored settings, tray) has run
  std::optional<std::filesystem::path> settings_path;
  // Saves the settings for the whole run, so that a change no save got through is still unsaved
  // in the next window or the tray-only loop; made as the first window opens (settings_saver).
  std::optional<SettingsFileSaver> settings_saver;
  // Lent to the UI: the tray's presence, the UI's quit request and the system's facts.
  PlatformHooks hooks;
  bool tray_only = false;  // the window closed for real; the tray-only loop takes over
};

// The run's settings saver, made on first use from the settings then in force; none for a UI
// without settings.
inline SettingsFileSaver* settings_saver(UiHost& host) {
  if (!host.settings_saver && host.app && host.app->settings())
    host.settings_saver.emplace(host.settings_path, *host.app->settings());
  return host.settings_saver ? &*host.settings_saver : nullptr;
}

}  // namespace tolvane::launcher
