#include "window_app.h"

#include <utility>

namespace tolvane::launcher {

WindowApp::WindowApp(UiHost& host, bool can_hide, bool window_shown, Opening opening)
    : host_(host), can_hide_(can_hide), window_shown_(window_shown), opening_(opening) {}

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
        quitting_ = true;
        host_.tray_only = false;
        window.close();
        break;
    }
  }
  if (!window.close_requested() || quitting_ || host_.tray_only) return;
  if (!host_.has_tray || !host_.app || !host_.app->close_to_tray()) return;
  if (can_hide_) {
    window.cancel_close();
    window_shown_ = false;
    window.hide();
  } else {
    host_.tray_only = true;
  }
}

void WindowApp::frame_ui(WindowControl&) {
  if (host_.app) host_.app->show_frame();
}

std::unique_ptr<WindowApplication> create_app(UiHost& host, const std::shared_ptr<ContextSlot>& slot, bool start_hidden,
                                              WindowCreation& creation, const FirstWindowSetUp& first_window) {
  set_shared_context(*slot, creation.context);
  if (!host.tray_built) {
    if (first_window) first_window(host, slot);
    host.tray_built = true;
  }
  const bool can_hide = !creation.wayland;
  if (!start_hidden) return std::make_unique<WindowApp>(host, can_hide, true);
  // A hidden window without a tray icon could never be reached again.
  if (!host.has_tray) return std::make_unique<WindowApp>(host, can_hide, true, WindowApp::Opening::Show);
  if (!can_hide) {
    host.tray_only = true;
    return std::make_unique<WindowApp>(host, can_hide, true, WindowApp::Opening::CloseIntoTray);
  }
  return std::make_unique<WindowApp>(host, can_hide, false);
}

}  // namespace tolvane::launcher
