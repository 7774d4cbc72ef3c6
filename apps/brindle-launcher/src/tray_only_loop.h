#pragma once
// The launcher without a window: where the window system cannot hide the window, closing it into
// the tray ends the window loop and this loop keeps the UI's logic, the tray and the
// single-instance link running, and saves the settings itself, until the window is asked for
// again or the program is to end.

#include "ui_host.h"
#include "wake.h"

namespace tolvane::launcher {

// Runs turns of the UI's logic without a window, sleeping between them until a wake-up arrives
// or the earliest repaint the logic asked for falls due. True when the window is asked for
// (Toggle or Show), false for a Quit or when nothing can wake the loop any more. Changed
// settings are written to the settings file after the turn that changed them.
bool run_tray_only(UiHost& host, WakeReceiver& wake);

}  // namespace tolvane::launcher
