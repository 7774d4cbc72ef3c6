#pragma once
// What the tray needs of the program's wake-up plumbing (its ContextSlot): a way to wake
// whichever loop runs the UI, and the flag of a tray Quit that the UI has not taken yet.
//
// The program makes it from its ContextSlot, for instance
//   TraySlot{[slot] { wake_ui(*slot); }, std::shared_ptr<std::atomic<bool>>(slot, &slot->quit_pending)}
// so that the flag keeps the slot alive.

#include <atomic>
#include <functional>
#include <memory>

namespace tolvane::launcher {

struct TraySlot {
  std::function<void()> wake_ui;  // callable from any thread; returns at once
  // Set by the menu's Quit; exchanged for false by whichever of the UI and the quit watchdog
  // comes first, so that exactly one of them acts on a given quit.
  std::shared_ptr<std::atomic<bool>> quit_pending = std::make_shared<std::atomic<bool>>(false);
};

}  // namespace tolvane::launcher
