#pragma once
// The launcher's UI as the program runs it: LauncherApp with its per-frame logic, its drawing and
// the wheel adjustment, over the program's platform hooks.

#include <memory>
#include <vector>

#include "launcher_platform_hooks.h"
#include "ui/app/launcher_app.h"
#include "ui/app/platform_hooks.h"
#include "ui_host.h"

namespace tolvane::launcher {

class LauncherUi final : public UiApp {
 public:
  // `hooks` must outlive the UI.
  LauncherUi(ui::LauncherApp app, PlatformHooks& hooks);

  void update_frame(RepaintScheduler& context) override;
  void show_frame(ui::Gui* gui) override;
  bool job_running() const override;
  bool close_to_tray() const override { return app_.settings.close_to_tray; }
  ui::Settings* settings() override { return &app_.settings; }
  void window_opened(ui::Gui* gui) override;
  void raw_input(ui::RawInput& input, const ui::WheelScale& scale) override;
  void request_refresh() override;
  std::size_t updates_available() const override;
  // Kept until the next frame of a window, where it becomes an error toast.
  void show_notice(Notice notice) override;

  ui::LauncherApp& app() { return app_; }

 private:
  void show_notices(double now);

  ui::LauncherApp app_;
  ui::PlatformHooks hooks_;
  std::vector<Notice> notices_;  // told before a window's frame could show them
};

// Fonts and the system's language for drawing into `gui`'s text engine.
ui::LauncherSetup window_fonts(ui::Gui& gui);

}  // namespace tolvane::launcher
