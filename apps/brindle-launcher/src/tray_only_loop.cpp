#include "tray_only_loop.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <thread>

#include "frame_pump.h"
#include "log_targets.h"
#include "platform/log.h"
#include "settings_file_saver.h"

namespace tolvane::launcher {

namespace {

enum class Turn { Wait, OpenWindow, Quit };

Turn classify(const std::vector<WindowAction>& actions) {
  if (actions.empty()) return Turn::Wait;
  const bool quit = std::find(actions.begin(), actions.end(), WindowAction::Quit) != actions.end();
  // Without a window, Toggle and Show both ask for one.
  return quit ? Turn::Quit : Turn::OpenWindow;
}

// False when the loop is to end: no deadline and nothing left that could wake it.
bool wait_for_turn(RunContext& context, WakeReceiver& wake) {
  const std::optional<RunContext::Clock::time_point> due = context.take_repaint();
  if (!due) return wake.receive().status != native::ReceiveStatus::Closed;
  if (*due == RunContext::Clock::time_point::max()) {
    // A delay past what the clock holds: only a wake-up can start the next turn.
    return wake.receive().status != native::ReceiveStatus::Closed;
  }
  if (wake.receive_until(*due).status == native::ReceiveStatus::Closed) std::this_thread::sleep_until(*due);
  return true;
}

}  // namespace

bool run_tray_only(UiHost& host, WakeReceiver& wake) {
  platform::log(platform::LogLevel::Debug, log_targets::kProgram, "no window: carrying on in the tray");
  SettingsFileSaver* saver = settings_saver(host);
  // Without a window nobody sees a notice: a failure is told once a window's save meets it.
  const SettingsFileSaver::Tell nobody;
  for (;;) {
    // Deadlines asked for before this turn belong to earlier turns.
    (void)host.context->take_repaint();
    const std::vector<WindowAction> actions = sync_tray(host, *host.context);
    const Turn turn = classify(actions);
    const auto now = SettingsFileSaver::Clock::now();
    if (saver) {
      // At quit, a change that no save got through yet has its last try whatever the back-off.
      if (turn == Turn::Quit) {
        saver->save_now(*host.app->settings(), now, nobody);
      } else {
        saver->after_pass(*host.app->settings(), now, nobody);
      }
    }
    switch (turn) {
      case Turn::Quit:
        return false;
      case Turn::OpenWindow:
        return true;
      case Turn::Wait:
        break;
    }
    // A failed save is tried again on its own deadline, even when nothing else wakes the loop.
    if (saver && saver->retry_at()) {
      host.context->request_repaint(std::chrono::ceil<std::chrono::milliseconds>(*saver->retry_at() - now));
    }
    if (!wait_for_turn(*host.context, wake)) return false;
  }
}

}  // namespace tolvane::launcher
