#pragma once
// What the program's entry owns for the whole run and lends to every window, the frame pump and
// the tray-only loop.

#include <filesystem>
#include <memory>
#include <optional>

#include "native/single_instance/channel.h"
#include "native/single_instance/single_instance.h"
#include "wake.h"

namespace tolvane::launcher {

// The UI that runs inside the window and the tray-only loop. LauncherApp with update_frame,
// show_frame and its job state plugs in here; until the UI shell lands, BackendPump stands in.
class UiApp {
 public:
  virtual ~UiApp() = default;
  // The per-frame logic: applies the backend's events and sends its requests; asks `context` for
  // a repaint within 60 seconds at the latest.
  virtual void update_frame(RepaintScheduler& context) = 0;
  // Draws one frame into the current window.
  virtual void show_frame() = 0;
  // True while an app's job or the launcher's own update runs.
  virtual bool job_running() const = 0;
  // The setting "Keep running in the tray when the window is closed".
  virtual bool close_to_tray() const = 0;
};

// The tray icon, its menu and its message channel; made by the tray module's build_tray.
struct TrayParts;

struct UiHost {
  std::unique_ptr<UiApp> app;
  // Requests of the single-instance listener; never yields one when no listener runs.
  native::Receiver<native::InstanceRequest> instance_requests;
  // The run's GUI context outside any window; its take_repaint() serves the tray-only loop.
  std::shared_ptr<RunContext> context;
  std::shared_ptr<TrayParts> tray;  // none until build_tray made the icon
  std::optional<std::filesystem::path> settings_path;
  // The flags of the platform hooks lent to the UI.
  bool has_tray = false;        // a tray icon exists, so the window can hide into it
  bool quit_requested = false;  // the UI asked the program to end
  bool tray_built = false;      // the first window's set-up (stored settings, tray) has run
  bool tray_only = false;       // the window closed for real; the tray-only loop takes over
};

}  // namespace tolvane::launcher
