/*
 * Builds a Profile of the machine from the sources it is handed: a SystemInfo, an optional
 * registry, a CPU feature list and the name of the process architecture. Both public probes go
 * through probe_with, which fills the operating-system fields, then memory, cores and free disk
 * space, and finally settles features, emulation and notes. A resource value that cannot be had
 * stays unset and leaves a note, so one gap does not cost the rest of the profile. The overloads
 * without sources gather them from the running system for a single call.
 */
#include "feed/machine_probe.h"

#include <algorithm>
#include <memory>
#include <unordered_set>

#include "feed/probe_text.h"
#include "feed/windows_probe.h"
#include "platform/registry.h"
#include "platform/system_info.h"

namespace tolvane::feed {
namespace fs = std::filesystem;
namespace {

constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;

constexpr std::string_view kOsProbeFailed = "Operating system probe failed; some checks skipped";
constexpr std::string_view kResourceProbeFailed = "Resource probe failed; some checks skipped";
constexpr std::string_view kNoWorkingDirectory = "Working directory unavailable; disk check skipped";
constexpr std::string_view kNoRam = "RAM probe unavailable";
constexpr std::string_view kCoresIncomplete = "CPU core count probe incomplete";
constexpr std::string_view kVolumeUnresolved = "Install volume could not be resolved; disk check skipped";
constexpr std::string_view kNoFreeSpace = "Install volume free space unavailable; disk check skipped";
constexpr std::string_view kLinuxArchUnrecognized = "Linux native CPU architecture was unrecognized.";
constexpr std::string_view kLinuxBrandUnavailable = "Linux CPU brand was unavailable.";

void note(Profile& profile, std::string_view text) { profile.notes.emplace_back(text); }

// What Linux tells of the operating-system fields: the machine's architecture and the processor's
// name. Distribution, C library and desktop session are not probed.
void probe_linux(Profile& profile, const platform::SystemInfo& system) {
  // Missing text and an unrecognized name both end as Arch::Other, so they share one note.
  const auto arch = clean_probe_text(system.machine_architecture());
  profile.native_arch = arch ? parse_arch(*arch) : Arch::Other;
  if (profile.native_arch == Arch::Other) note(profile, kLinuxArchUnrecognized);
  const auto brand = system.cpu_brand();
  profile.cpu.brand = brand ? clean_probe_text(*brand) : std::nullopt;
  if (!profile.cpu.brand) note(profile, kLinuxBrandUnavailable);
  // Compares with process_arch, which probe_with must have set before this step runs.
  profile.emulated = architectures_differ(profile);
}

void probe_operating_system(Profile& profile, const MachineSources& sources) {
  switch (sources.system.operating_system()) {
    case platform::OperatingSystem::Windows:
      // Without a registry the Windows details keep their defaults, and this function adds no note
      // about it.
      if (sources.registry != nullptr) probe_windows(profile, *sources.registry);
      break;
    case platform::OperatingSystem::Linux:
      probe_linux(profile, sources.system);
      break;
  }
}

// Runs one probe step; an unexpected failure keeps what it wrote and leaves one note.
template <typename Step>
void guarded(Profile& profile, std::string_view failure_note, Step step) {
  try {
    step();
  } catch (...) {
    // Catches everything, so a throw ends only its own step. If free_bytes throws, for example,
    // the RAM and core counts already written stay, and the note is added after them.
    note(profile, failure_note);
  }
}

// Keeps the first of each text in its original order: A, B, A becomes A, B.
void remove_repeated_notes(Profile& profile) {
  std::unordered_set<std::string> seen;
  std::vector<std::string> kept;
  for (auto& text : profile.notes) {
    // insert copies the text into the set, so it is still whole when it is then moved into kept.
    if (seen.insert(text).second) kept.push_back(std::move(text));
  }
  profile.notes = std::move(kept);
}

// Steps shared by both entry points: everything but the choice of the measured folder.
Profile probe_with(const MachineSources& sources, const fs::path& dir) {
  Profile profile;
  profile.os =
      sources.system.operating_system() == platform::OperatingSystem::Windows ? OsFamily::Windows : OsFamily::Linux;
  // Must come before the operating-system step, which compares it with the native architecture.
  profile.process_arch = parse_arch(sources.process_arch_name);
  guarded(profile, kOsProbeFailed, [&] { probe_operating_system(profile, sources); });
  guarded(profile, kResourceProbeFailed, [&] { probe_resources(profile, sources.system, dir); });
  profile.cpu.features = sources.cpu_features;
  if (profile.os == OsFamily::Macos && profile.native_arch == Arch::Arm64) {
    profile.cpu.features.emplace_back("apple-silicon");
  }
  // Only ever raises the flag, so a true value from the operating-system step survives. It also
  // covers a step that threw after writing native_arch but before setting emulated.
  if (architectures_differ(profile)) profile.emulated = true;
  remove_repeated_notes(profile);
  return profile;
}

// Path elements, without the empty one that a trailing separator adds.
std::vector<fs::path> components(const fs::path& path) {
  // "/opt/app/" gives "/", "opt" and "app"; the empty last element would otherwise add a level to
  // the depth that probe_resources compares.
  std::vector<fs::path> parts;
  for (const auto& part : path) {
    if (!part.empty()) parts.push_back(part);
  }
  return parts;
}

// Compares whole elements, so "/data" is a prefix of "/data/app" but not of "/database". The size
// test comes first to keep std::equal from reading past the end of path.
bool has_prefix(const std::vector<fs::path>& path, const std::vector<fs::path>& prefix) {
  return prefix.size() <= path.size() && std::equal(prefix.begin(), prefix.end(), path.begin());
}

// The canonical form of `path`, or of its nearest existing ancestor when it does not exist yet.
std::optional<fs::path> canonical_existing(const platform::SystemInfo& system, fs::path path) {
  for (;;) {
    // With only "/opt" present, "/opt/new/app" is tried first, then "/opt/new", then "/opt". Only
    // a missing path moves the search upwards; any other failure ends it.
    auto canonical = system.canonical(path);
    if (canonical.path) return std::move(*canonical.path);
    if (!canonical.missing) return std::nullopt;
    fs::path parent = path.parent_path();
    // A root is its own parent and a bare relative name has an empty one; without both tests the
    // loop might not end.
    if (parent.empty() || parent == path) return std::nullopt;
    path = std::move(parent);
  }
}

// registry owns the object that sources.registry points to, so the two must be kept together while
// the sources are in use.
struct RealSources {
  std::unique_ptr<platform::Registry> registry;
  MachineSources sources;
};

RealSources real_sources() {
  const auto& system = platform::system_info();
  std::unique_ptr<platform::Registry> registry;
  if (system.operating_system() == platform::OperatingSystem::Windows) registry = platform::open_system_registry();
  // Taken before registry is moved from, since get() would return null afterwards. The move hands
  // over ownership but leaves the object where it is, so the pointer stays good.
  const platform::Registry* view = registry.get();
  return {std::move(registry), MachineSources{system, view, probe_cpu_features(), build_arch_name()}};
}

}  // namespace

void probe_resources(Profile& profile, const platform::SystemInfo& system, const fs::path& dir) {
  // Zero means unknown for this reading and for both core counts below.
  if (const std::uint64_t bytes = system.total_memory_bytes(); bytes > 0) {
    // Rounds down to whole units of 1048576 bytes: 8589934592 bytes become 8192.
    profile.ram_mb = bytes / kMiB;
  } else {
    note(profile, kNoRam);
  }

  if (const std::uint64_t cores = system.physical_cores(); cores > 0) profile.cpu.physical_cores = cores;
  if (const std::uint64_t logical = system.logical_processors(); logical > 0) profile.cpu.logical_cores = logical;
  // One note serves for either count or both; a count that was found is kept.
  if (!profile.cpu.physical_cores || !profile.cpu.logical_cores) note(profile, kCoresIncomplete);

  fs::path install = dir;
  if (!install.is_absolute()) {
    auto working = system.working_directory();
    // The disk check comes last, so leaving early here loses nothing but the free space.
    if (!working) return note(profile, kVolumeUnresolved);
    install = *working / install;
  }
  const auto target = canonical_existing(system, install);
  if (!target) return note(profile, kVolumeUnresolved);
  const auto target_parts = components(*target);

  // The volume that holds the target is the deepest mount point above it. For "/home/u/app" with
  // "/" and "/home" mounted, both match, and "/home" wins with depth 2 over 1.
  const fs::path* chosen = nullptr;
  std::size_t chosen_depth = 0;
  // chosen points into this list, so the list must stay alive and unchanged until free_bytes has
  // been called.
  const auto mount_points = system.mount_points();
  for (const auto& mount_point : mount_points) {
    const auto canonical = system.canonical(mount_point);
    if (!canonical.path) continue;
    const auto parts = components(*canonical.path);
    // Equal depth: the later volume is mounted over the earlier one.
    if (has_prefix(target_parts, parts) && (chosen == nullptr || parts.size() >= chosen_depth)) {
      chosen = &mount_point;
      chosen_depth = parts.size();
    }
  }
  // Only the chosen volume is asked for its free space, so that no other volume (an unreachable
  // network share, say) can hold the probe up.
  const auto free = chosen != nullptr ? system.free_bytes(*chosen) : std::nullopt;
  if (free) {
    profile.disk_free_mb = *free / kMiB;
  } else {
    note(profile, kNoFreeSpace);
  }
}

Profile probe_machine(const MachineSources& sources) {
  auto working = sources.system.working_directory();
  if (working) return probe_with(sources, *working);
  // "." merely fills the folder argument. The reset below drops any free space still measured,
  // because the folder it belongs to was not known at the start.
  Profile profile = probe_with(sources, ".");
  profile.disk_free_mb.reset();
  note(profile, kNoWorkingDirectory);
  return profile;
}

Profile probe_requirements(const MachineSources& sources, const fs::path& install_dir) {
  return probe_with(sources, install_dir);
}

// The temporary RealSources lives to the end of the full expression, so the registry stays open
// until the probe has returned.
Profile probe_machine() { return probe_machine(real_sources().sources); }

Profile probe_requirements(const fs::path& install_dir) {
  return probe_requirements(real_sources().sources, install_dir);
}

}  // namespace tolvane::feed
