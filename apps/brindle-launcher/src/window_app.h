#pragma once
// The application of each window: it wakes through the ContextSlot, runs the frame pump every
// frame, carries out the window actions, decides what a close request means, draws the UI and
// saves its settings.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "frame_pump.h"
#include "settings_file_saver.h"
#include "ui_host.h"
#include "wake.h"
#include "window_framework.h"

namespace tolvane::launcher {

inline constexpr std::chrono::seconds kAutoSaveInterval{30};

// The first window's extra set-up: reading the stored settings and building the tray, which sets
// `tray.tray_built` and, with an icon, the hooks' `has_tray`.
using FirstWindowSetUp = std::function<void(UiHost& host, const std::shared_ptr<ContextSlot>& slot)>;

class WindowApp final : public WindowApplication {
 public:
  // What the window does first, once its frames run.
  enum class Opening { AsOpened, Show, CloseIntoTray };
  // `wake` brings the frame that shows a save's notice: the auto-save runs without drawing.
  WindowApp(UiHost& host, bool can_hide, bool window_shown, Opening opening = Opening::AsOpened,
            std::shared_ptr<RepaintTarget> wake = nullptr);

  void handle_viewport(WindowControl& window) override;
  void frame_ui(WindowControl& window) override;
  // Writes the settings file when the settings differ from those last saved.
  void on_save() override;
  // Every 30 s; sooner while a failed save waits for its retry.
  std::chrono::seconds auto_save_interval() const override;
  bool unsaved() const override;
  std::array<float, 4> clear_colour(bool dark) const override;
  void raw_input_hook(ui::RawInput& input, const ui::WheelScale& scale) override;

  bool window_shown() const { return window_shown_; }

 private:
  void show(WindowControl& window);

  UiHost& host_;
  bool can_hide_;
  bool window_shown_;
  Opening opening_;
  bool quitting_ = false;
  std::shared_ptr<RepaintTarget> wake_;
};

// Makes the application of a new window. `start_hidden` is true only for the first window of a
// run started with "--hidden"; without a tray the window shows all the same.
std::unique_ptr<WindowApplication> create_app(UiHost& host, const std::shared_ptr<ContextSlot>& slot, bool start_hidden,
                                              WindowCreation& creation, const FirstWindowSetUp& first_window);

}  // namespace tolvane::launcher
