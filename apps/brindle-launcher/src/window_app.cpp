/*
 * Turns tray actions and close requests into commands on the window, and passes drawing, wheel
 * input and settings saves to the host's app. Each frame, handle_viewport settles whether the
 * window shows, hides or closes before frame_ui draws. The flags window_shown_, quitting_ and the
 * host's tray_only carry that decision between steps. create_app picks the starting state.
 */
#include "window_app.h"

#include <algorithm>
#include <utility>

namespace tolvane::launcher {

WindowApp::WindowApp(UiHost& host, bool can_hide, bool window_shown, Opening opening,
                     std::shared_ptr<RepaintTarget> wake)
    : host_(host), can_hide_(can_hide), window_shown_(window_shown), opening_(opening), wake_(std::move(wake)) {
  (void)settings_saver(host_);
}

void WindowApp::show(WindowControl& window) {
  window_shown_ = true;
  if (can_hide_) {
    window.show();
    window.restore();
    window.focus();
  } else {
    window.request_attention();
  }
}

void WindowApp::handle_viewport(WindowControl& window) {
  // The exchange makes the opening step run once; later frames find AsOpened.
  switch (std::exchange(opening_, Opening::AsOpened)) {
    case Opening::AsOpened:
      break;
    case Opening::Show:
      show(window);
      break;
    case Opening::CloseIntoTray:
      window.close();
      break;
  }
  for (const WindowAction action : sync_tray(host_, window)) {
    switch (action) {
      case WindowAction::Toggle:
        if (!window_shown_) {
          show(window);
        } else if (can_hide_) {
          // Hiding is queued until the frame ends, so the flag changes now: two toggles in one
          // batch hide, then show.
          window_shown_ = false;
          window.hide();
        } else {
          host_.tray_only = true;
          window.close();
        }
        break;
      case WindowAction::Show:
        show(window);
        break;
      case WindowAction::Quit:
        // Commands run in order, so a cancel_close queued after this close would undo it if the
        // user's close request came in the same frame. quitting_ makes the check below return
        // first.
        quitting_ = true;
        host_.tray_only = false;
        window.close();
        break;
    }
  }
  if (!window.close_requested() || quitting_ || host_.tray_only) return;
  // Without a tray icon, or with close_to_tray() off, the close request stands.
  if (!host_.hooks.has_tray || !host_.app || !host_.app->close_to_tray()) return;
  if (can_hide_) {
    window.cancel_close();
    window_shown_ = false;
    window.hide();
  } else {
    host_.tray_only = true;
  }
}

void WindowApp::frame_ui(WindowControl& window) {
  if (host_.app) host_.app->show_frame(window.gui());
}

void WindowApp::on_save() {
  SettingsFileSaver* saver = settings_saver(host_);
  if (saver == nullptr) return;
  // The framework calls this on the schedule auto_save_interval() gives, which follows the saver's
  // back-off, and once more as the window closes: each call may try.
  saver->save_now(*host_.app->settings(), SettingsFileSaver::Clock::now(), [this](Notice notice) {
    if (host_.app) host_.app->show_notice(std::move(notice));
    if (wake_) wake_->request_repaint();
  });
}

std::chrono::seconds WindowApp::auto_save_interval() const {
  if (!host_.settings_saver || !host_.settings_saver->retry_at()) return kAutoSaveInterval;
  // Rounding up keeps the wait from ending before the retry: 2.3 s left gives 3 s. The clamp turns
  // an overdue retry into 1 s and 45 s into 30 s.
  const auto wait =
      std::chrono::ceil<std::chrono::seconds>(*host_.settings_saver->retry_at() - SettingsFileSaver::Clock::now());
  return std::clamp(wait, std::chrono::seconds(1), kAutoSaveInterval);
}

bool WindowApp::unsaved() const {
  if (!host_.app || host_.app->settings() == nullptr) return false;
  const SettingsFileSaver* saver = settings_saver(host_);
  return saver != nullptr && saver->unsaved(*host_.app->settings());
}

std::array<float, 4> WindowApp::clear_colour(bool dark) const {
  if (dark) return {18.0f / 255.0f, 19.0f / 255.0f, 22.0f / 255.0f, 1.0f};
  return {242.0f / 255.0f, 241.0f / 255.0f, 238.0f / 255.0f, 1.0f};
}

void WindowApp::raw_input_hook(ui::RawInput& input, const ui::WheelScale& scale) {
  if (host_.app) host_.app->raw_input(input, scale);
}

std::unique_ptr<WindowApplication> create_app(UiHost& host, const std::shared_ptr<ContextSlot>& slot, bool start_hidden,
                                              WindowCreation& creation, const FirstWindowSetUp& first_window) {
  set_shared_context(*slot, creation.context);
  // This precedes the has_tray test below because first_window may set that hook. The flag is set
  // even when first_window is empty, so later windows skip the set-up.
  if (!host.tray.tray_built) {
    if (first_window) first_window(host, slot);
    host.tray.tray_built = true;
  }
  // Fonts for the new toolkit; what the previous window's toolkit had applied is gone with it.
  if (host.app) host.app->window_opened(creation.gui);
  const bool can_hide = !creation.wayland;
  const std::shared_ptr<RepaintTarget>& wake = creation.context;
  if (!start_hidden) return std::make_unique<WindowApp>(host, can_hide, true, WindowApp::Opening::AsOpened, wake);
  // A hidden window without a tray icon could never be reached again.
  if (!host.hooks.has_tray) return std::make_unique<WindowApp>(host, can_hide, true, WindowApp::Opening::Show, wake);
  // On Wayland the window cannot hide, so it starts as shown and closes in its first frame, with
  // tray_only already set.
  if (!can_hide) {
    host.tray_only = true;
    return std::make_unique<WindowApp>(host, can_hide, true, WindowApp::Opening::CloseIntoTray, wake);
  }
  // Starting with window_shown false makes the first Toggle show the window.
  return std::make_unique<WindowApp>(host, can_hide, false, WindowApp::Opening::AsOpened, wake);
}

}  // namespace tolvane::launcher
