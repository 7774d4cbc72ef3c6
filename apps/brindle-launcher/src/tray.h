#pragma once
// The tray icon of the run: made once, for the first window, and kept until the program ends.
//
// The program's entry keeps a TrayHost and a PlatformHooks in its host record and calls
// build_tray once, when the first window's application is created, after it has put the stored
// settings (if any) in place of the defaults. From then on the frame pump reads `parts`: it drains
// `tray_messages`, clears `quit_slot`'s quit_pending when it takes a Quit, and keeps the menu texts
// and the tooltip current through `tray_icon`.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "launcher_platform_hooks.h"
#include "platform/tray_icon.h"
#include "tray_handlers.h"
#include "tray_image.h"
#include "tray_menu.h"
#include "tray_messages.h"
#include "tray_slot.h"

namespace tolvane::launcher {

// What exists once the icon was made.
struct TrayParts {
  TrayMessageReceiver tray_messages;
  std::unique_ptr<platform::TrayIcon> tray_icon;  // the icon, which owns the menu
  std::vector<TrayMenuText> menu_texts;           // all six, in the order of TrayMenu::texts
  std::string menu_language;                      // tag of the catalog last used for menu_texts; empty at first
  std::string last_tooltip;                       // empty at first
};

// The tray members of the program's host record.
struct TrayHost {
  bool tray_built = false;            // build_tray ran, whatever came of it
  std::optional<TraySlot> quit_slot;  // the slot given to build_tray
  std::optional<TrayParts> parts;     // absent while no icon exists
};

// The tray icon facility: makes an icon, or says why it cannot.
using TrayIconFactory = std::function<Result<std::unique_ptr<platform::TrayIcon>>(platform::TrayIconSetup setup,
                                                                                  platform::TrayIconHandlers handlers)>;

// Makes the icon with the active profile's menu (translated into the current language), the
// tooltip "Tolvane" and the embedded 64 × 64 image, and installs the click and menu handlers.
// Sets `tray_built` and `quit_slot` in every case. On success fills `parts` and sets the hooks'
// `has_tray`; on failure logs the warning "no tray icon: {}", keeps nothing of what it made, and
// leaves `has_tray` as whether `parts` exist. `factory` is the platform's tray facility unless a
// test hands in another; `watchdog` is the quit watchdog's timing.
void build_tray(TrayHost& tray, PlatformHooks& hooks, const TraySlot& slot,
                const TrayIconFactory& factory = platform::TrayIcon::create, QuitWatchdog watchdog = {});

}  // namespace tolvane::launcher
