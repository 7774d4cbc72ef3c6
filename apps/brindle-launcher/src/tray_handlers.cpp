#include "tray_handlers.h"

#include <cstdlib>
#include <thread>

#include "log_targets.h"
#include "platform/log.h"
#include "platform/thread.h"

namespace tolvane::launcher {

namespace {

// The watchdog only sleeps and exchanges one flag.
constexpr std::size_t kWatchdogStackSize = 256 * 1024;

}  // namespace

void TrayClickHandler::operator()(const platform::TrayIconEvent& event) const {
  const bool left_release = event.kind == platform::TrayEventKind::Click &&
                            event.button == platform::TrayButton::Left && event.state == platform::TrayButtonState::Up;
  if (!left_release) return;
  messages_.send(TrayMessage{TrayMessageKind::Toggle, {}});
  slot_.wake_ui();
}

void TrayMenuHandler::operator()(std::string_view item_id) const {
  if (item_id == kShowItem) {
    messages_.send(TrayMessage{TrayMessageKind::Show, {}});
  } else if (item_id == kCheckForUpdatesItem) {
    messages_.send(TrayMessage{TrayMessageKind::CheckForUpdates, {}});
  } else if (item_id == kQuitItem) {
    slot_.quit_pending->exchange(true);
    Result<void> started =
        platform::start_detached_thread([slot = slot_, watchdog = watchdog_] { quit_watchdog(slot, watchdog); },
                                        std::string(log_targets::kProgram), kWatchdogStackSize);
    // Without a watchdog the quit still goes to the UI; only the forced exit is lost.
    if (!started)
      platform::log(platform::LogLevel::Warn, log_targets::kProgram, "no quit watchdog: " + started.error());
    messages_.send(TrayMessage{TrayMessageKind::Quit, {}});
  } else {
    const TrayLinkItem* link = nullptr;
    for (const TrayLinkItem& candidate : links_) {
      if (candidate.item_id == item_id) {
        link = &candidate;
        break;
      }
    }
    if (link == nullptr) return;
    messages_.send(TrayMessage{TrayMessageKind::OpenUrl, link->url});
  }
  slot_.wake_ui();
}

void quit_watchdog(const TraySlot& slot, const QuitWatchdog& watchdog) {
  std::this_thread::sleep_for(watchdog.delay);
  if (!slot.quit_pending->exchange(false)) return;  // the UI took the quit
  platform::log(platform::LogLevel::Warn, log_targets::kProgram,
                "the window did not answer a quit from the tray: exiting");
  if (watchdog.exit_process) {
    watchdog.exit_process();
  } else {
    std::_Exit(0);  // no exit handlers: the main thread is stuck and may hold what they need
  }
}

}  // namespace tolvane::launcher
