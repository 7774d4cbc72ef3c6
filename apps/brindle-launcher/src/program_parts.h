#pragma once
// The real pieces behind every step of the program's start-up.

#include <cstdint>

#include "platform/environment.h"
#include "startup.h"
#include "ui/settings/settings.h"
#include "ui_host.h"

namespace tolvane::launcher {

// The renderer's switches: with the back-end variable set the renderer chooses its adapter
// itself; the power variable "low-power" makes the selector prefer an integrated GPU.
inline constexpr const char* kRendererBackendVariable = "TOLVANE_RENDERER_BACKEND";
inline constexpr const char* kRendererPowerVariable = "TOLVANE_RENDERER_POWER";

// The single-instance port, for tests that run the program beside a real launcher: a number from
// 1 to 65535; anything else keeps the launcher's own port.
inline constexpr const char* kInstancePortVariable = "TOLVANE_INSTANCE_PORT";
std::uint16_t instance_port(const platform::EnvironmentLookup& environment);

// The adapter preference the two switches give.
std::optional<bool> adapter_preference(const platform::EnvironmentLookup& environment);

// The Settings record stored in the settings file under "settings", every field that reads; none
// when there is no file, no such entry, or the file cannot be read or is not one map.
std::optional<ui::Settings> stored_settings(const std::filesystem::path& path);

// Puts the stored settings into the host's UI as the first window opens, and makes the run's
// settings saver from them. When some of them did not read, or the file is not one map, the file's
// bytes are first kept beside it, and the user is told once, when that copy is new; a file that
// cannot be read is told of every time.
void apply_stored_settings(UiHost& host);

ProgramParts program_parts();

}  // namespace tolvane::launcher
