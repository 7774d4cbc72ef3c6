#pragma once
// Starting the launcher, hidden in the tray, when the user logs in. The platform keeps the entry
// (platform/login_item.h); this is what the UI's log-in switch reads and changes, with the texts
// it shows when a change fails.

#include <filesystem>
#include <functional>

#include "base/result.h"
#include "platform/login_item.h"

namespace tolvane::native {

// Whether the launcher starts at log-in; an entry that points elsewhere still counts.
bool autostart_enabled(const platform::LoginItemStore& store);

// The running program, for the entry.
using ProgramLookup = std::function<Result<std::filesystem::path>()>;

// Turns start at log-in on (the entry then starts this program with "--hidden") or off. Errors:
// "couldn't find this program ({})", "couldn't change the startup list ({})", with the system's text.
Result<void> set_autostart(platform::LoginItemStore& store, bool on,
                           const ProgramLookup& program = platform::login_item_program);

// The same on this system's entry.
bool autostart_enabled();
Result<void> set_autostart(bool on);

}  // namespace tolvane::native
