#pragma once
// The Windows operating-system probe: edition, build and update revision, the machine's own
// processor architecture, the processor's name and the display adapters, read from the registry.

#include <memory>
#include <string_view>

#include "base/result.h"
#include "feed/machine_profile.h"

namespace tolvane::platform {
class Registry;
class RegistryKey;
}  // namespace tolvane::platform

namespace tolvane::feed {

// Fills os_name, os_version, windows_build, windows_ubr, native_arch, emulated, cpu.brand and
// gpus from HKEY_LOCAL_MACHINE of `registry`, and appends a note for each value it could not use.
void probe_windows(Profile& profile, const platform::Registry& registry);

// Opens HKEY_LOCAL_MACHINE\path read-only in the 64-bit view.
Result<std::unique_ptr<platform::RegistryKey>> open_local_machine_key(const platform::Registry& registry,
                                                                      std::string_view path);

}  // namespace tolvane::feed
