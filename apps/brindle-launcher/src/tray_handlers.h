#pragma once
// The tray's two event handlers and its quit watchdog. The handlers run on the tray's own thread:
// they only send a message to the UI and wake it, never touching the UI's state.

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/tray_icon.h"
#include "tray_menu.h"
#include "tray_messages.h"
#include "tray_slot.h"

namespace tolvane::launcher {

// How a tray Quit that the UI does not take ends the process. Tests shorten and replace it.
struct QuitWatchdog {
  std::chrono::milliseconds delay{2000};
  std::function<void()> exit_process;  // none: end the process at once with exit code 0
};

// The icon's handler: the release of a left click sends Toggle and wakes the UI; every other
// event (a press, other buttons, double clicks, the pointer moving) is ignored.
class TrayClickHandler {
 public:
  TrayClickHandler(TrayMessageSender messages, TraySlot slot)
      : messages_(std::move(messages)), slot_(std::move(slot)) {}
  void operator()(const platform::TrayIconEvent& event) const;

 private:
  TrayMessageSender messages_;
  TraySlot slot_;
};

// The menu's handler. The chosen id is compared, in this order, with show, check for updates, quit
// and the link items; the first match sends Show, CheckForUpdates, Quit (after setting the slot's
// quit_pending and starting the watchdog) or OpenUrl with the link's address, then wakes the UI.
// An id that matches nothing does neither.
class TrayMenuHandler {
 public:
  TrayMenuHandler(TrayMessageSender messages, std::vector<TrayLinkItem> links, TraySlot slot,
                  QuitWatchdog watchdog = {})
      : messages_(std::move(messages)),
        links_(std::move(links)),
        slot_(std::move(slot)),
        watchdog_(std::move(watchdog)) {}
  void operator()(std::string_view item_id) const;

 private:
  TrayMessageSender messages_;
  std::vector<TrayLinkItem> links_;
  TraySlot slot_;
  QuitWatchdog watchdog_;
};

// The watchdog thread's body: after the delay it takes quit_pending back; when it was still set
// the UI never took the quit, so it warns "the window did not answer a quit from the tray:
// exiting" and ends the process without saving anything further.
void quit_watchdog(const TraySlot& slot, const QuitWatchdog& watchdog);

}  // namespace tolvane::launcher
