#pragma once
// Once per window frame or tray-only turn: the UI's logic runs, what arrived from outside becomes
// window actions for the caller to carry out, and the tray's texts follow the language and the
// number of updates.

#include <cstdint>
#include <optional>
#include <vector>

#include "native/single_instance/single_instance.h"
#include "ui_host.h"
#include "wake.h"

namespace tolvane::launcher {

enum class WindowAction : std::uint8_t {
  Toggle = 0,  // show the window when hidden, hide it when shown
  Show = 1,    // make the window visible, restore and focus it
  Quit = 2,    // end the program
};

// The one action a batch of single-instance requests yields: nothing for none, Quit when a newer
// launcher asks and no job runs, else Show.
std::optional<WindowAction> instance_action(const std::vector<native::InstanceRequest>& requests, bool job_running);

// Runs the UI's per-frame logic with `context`, then returns, oldest first: the action of the
// waiting single-instance requests, those of the tray's messages in arrival order, and a Quit for
// the UI's own quit request (which it clears). With a tray it also keeps the menu texts in the
// current language and the tooltip on the number of updates.
std::vector<WindowAction> sync_tray(UiHost& host, RepaintScheduler& context);

}  // namespace tolvane::launcher
