#pragma once
// The machine probe: fills a whole Profile from the running system. It never fails: a measurement
// that cannot be made leaves its field absent and adds one English note.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "feed/machine_profile.h"

namespace tolvane::platform {
class Registry;
class SystemInfo;
}  // namespace tolvane::platform

namespace tolvane::feed {

// Everything the probe reads, so that tests can hand it a made-up machine.
struct MachineSources {
  const platform::SystemInfo& system;
  // What the Windows probe reads; without one a Windows system keeps its unprobed values.
  const platform::Registry* registry = nullptr;
  std::vector<std::string> cpu_features;  // probe_cpu_features() on the real machine
  std::string_view process_arch_name;     // build_arch_name() on the real machine
};

// The profile with the free space of the working directory's volume, for the report and the
// build choice. The backend runs it once per process.
Profile probe_machine();
// The same with the free space of the volume that will hold install_dir (created or not yet).
Profile probe_requirements(const std::filesystem::path& install_dir);

Profile probe_machine(const MachineSources& sources);
Profile probe_requirements(const MachineSources& sources, const std::filesystem::path& install_dir);

// Fills ram_mb, the core counts and disk_free_mb, the last for the deepest mounted volume that
// holds `dir` (relative paths count from the working directory), and appends notes.
void probe_resources(Profile& profile, const platform::SystemInfo& system, const std::filesystem::path& dir);

// The instruction-set features this process may use, of "sse4.2", "avx", "avx2", "fma" and
// "avx512f", in that order.
std::vector<std::string> probe_cpu_features();

// The architecture name of the build target: "x86_64" for the x64 build.
std::string_view build_arch_name();

}  // namespace tolvane::feed
