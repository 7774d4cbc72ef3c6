#pragma once
// The records of the signed download channel as published: the index's products with one build
// per platform, what a build needs of the computer, and the files of a build's platform manifest.
// Plain values; the readers are in channel_record_readers.h, the checks in channel_index.h and
// platform_manifest.h.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane::feed {

// A platform of the channel; its wire name is the JSON text.
enum class Platform : std::uint8_t {
  WindowsX64 = 0,    // "windows-x64"
  WindowsArm64 = 1,  // "windows-arm64"
  MacosArm64 = 2,    // "macos-arm64"
  MacosX64 = 3,      // "macos-x64"
  LinuxX64 = 4,      // "linux-x64"
  LinuxArm64 = 5,    // "linux-arm64"
};

inline constexpr int kPlatformCount = 6;

std::string_view platform_wire_name(Platform platform);
// Exact bytes (letter case counts); none for any other text.
std::optional<Platform> platform_from_wire_name(std::string_view name);

// What a build asks of a graphics adapter.
enum class GpuRequirement : std::uint8_t {
  None = 0,         // "none": nothing
  Recommended = 1,  // "recommended": a warning when no adapter is detected
  Required = 2,     // "required": the build is blocked when no adapter is detected
};

inline constexpr int kGpuRequirementCount = 3;

std::string_view gpu_requirement_wire_name(GpuRequirement gpu);

// The lowest operating-system versions a build runs on.
struct MinOs {
  std::optional<std::uint32_t> windows_build;
  std::optional<std::string> macos;  // dotted numbers
  std::optional<std::string> glibc;  // dotted numbers

  friend bool operator==(const MinOs&, const MinOs&) = default;
};

// What a build needs of the computer. A missing `gpu` states no graphics need, which differs
// from GpuRequirement::None.
struct Requirements {
  std::optional<MinOs> min_os;
  std::optional<std::uint64_t> ram_mb;    // MiB
  std::optional<std::uint64_t> disk_mb;   // MiB of free disk
  std::vector<std::string> cpu_features;  // spelled as the machine probe reports them
  std::optional<GpuRequirement> gpu;

  friend bool operator==(const Requirements&, const Requirements&) = default;
};

// One build of one product for one platform, as the index lists it.
struct WireEntry {
  std::string product;                       // the enclosing product's id
  Platform platform = Platform::WindowsX64;  // the platform it is listed under
  std::string version;                       // the same text as machine_version
  std::string upstream_version;              // X.Y.Z as the makers number it
  std::uint32_t revision = 0;                // the channel's revision of that version, 1 to 99
  std::string machine_version;               // X.Y.N with N = 100 × Z + revision: the version that is compared
  std::string url;                           // the installer, a safe relative path below the channel base
  std::string artifact_sha256;               // SHA-256 of the installer, either letter case
  std::uint64_t size = 0;                    // installer bytes
  std::optional<std::string> min_os;         // free text, carried along
  std::optional<Requirements> requirements;
  std::optional<std::int64_t> published;             // Unix seconds
  std::map<std::string, std::string> release_notes;  // language code to a safe relative path
  std::string sha256;                                // SHA-256 of the platform manifest
  std::string manifest_url;  // the platform manifest: a safe relative path or an absolute address

  friend bool operator==(const WireEntry&, const WireEntry&) = default;
};

// One product of the index: its builds keyed by platform wire name, in byte order of the names.
// Names outside the six platforms are kept here; the index check refuses them.
struct WireProduct {
  std::string id;
  std::map<std::string, WireEntry> platforms;

  friend bool operator==(const WireProduct&, const WireProduct&) = default;
};

// One file of a build, as its platform manifest lists it.
struct ManifestFile {
  std::string name;    // the part of url after its last "/"
  std::string url;     // a safe relative path below the channel base
  std::string sha256;  // either letter case
  std::uint64_t size = 0;

  friend bool operator==(const ManifestFile&, const ManifestFile&) = default;
};

// The byte position of the first "/" in the text, or none.
std::optional<std::size_t> find_first_slash(std::string_view text);

}  // namespace tolvane::feed
