#pragma once
// Checks shared by both process implementations.

#include "platform/process.h"

namespace tolvane::platform {

// Refuses what no system can pass to a child: an empty program, NUL characters, and
// environment names that are empty or hold "=".
Result<void> check_command(const Command& command);

}  // namespace tolvane::platform
