#pragma once
// The records of the signed download channel: its platforms, what a build needs of the machine,
// one build as the index writes it, and one validated build as the rest of the launcher uses it.
// Plain values; reading them from JSON and validating them is the channel index reader's job.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tolvane::feed {

// The channel's platform names, "windows-x64" … "linux-arm64", in this order.
enum class Platform : std::uint8_t {
  WindowsX64 = 0,
  WindowsArm64 = 1,
  MacosArm64 = 2,
  MacosX64 = 3,
  LinuxX64 = 4,
  LinuxArm64 = 5,
};

// A build's graphics need: "none", "recommended", "required".
enum class GpuRequirement : std::uint8_t { None = 0, Recommended = 1, Required = 2 };

// The lowest operating-system versions a build runs on.
struct MinOs {
  std::optional<std::uint32_t> windows_build;
  std::optional<std::string> macos;  // dotted numbers
  std::optional<std::string> glibc;  // dotted numbers

  friend bool operator==(const MinOs&, const MinOs&) = default;
};

// What a build needs of the computer; an absent member states no need.
struct Requirements {
  std::optional<MinOs> min_os;
  std::optional<std::uint64_t> ram_mb;    // MiB
  std::optional<std::uint64_t> disk_mb;   // MiB of free space
  std::vector<std::string> cpu_features;  // spelled as the machine probe reports them
  std::optional<GpuRequirement> gpu;      // absent is not the same as GpuRequirement::None

  friend bool operator==(const Requirements&, const Requirements&) = default;
};

// One build of one product for one platform, as the channel index writes it.
struct WireEntry {
  std::string product;
  Platform platform = Platform::WindowsX64;
  std::string version;  // equals machine_version
  std::string upstream_version;
  std::uint32_t revision = 0;
  std::string machine_version;
  std::string url;  // safe relative path of the installer below the channel base
  std::string artifact_sha256;
  std::uint64_t size = 0;
  std::optional<std::string> min_os;  // free text carried along; the checks read requirements
  std::optional<Requirements> requirements;
  std::optional<std::int64_t> published;             // Unix seconds
  std::map<std::string, std::string> release_notes;  // language code → safe relative path
  std::string sha256;                                // of the platform manifest
  std::string manifest_url;

  friend bool operator==(const WireEntry&, const WireEntry&) = default;
};

// One validated build: an index entry, or one file that a platform manifest lists for it.
struct IndexEntry {
  std::string product;
  Platform platform = Platform::WindowsX64;
  std::string upstream_version;
  std::uint32_t revision = 0;
  std::string machine_version;
  std::string url;
  std::string artifact_sha256;  // lower case
  std::uint64_t size = 0;
  std::optional<std::string> min_os;
  std::optional<Requirements> requirements;
  std::optional<std::int64_t> published;
  std::map<std::string, std::string> release_notes;
  std::optional<std::string> sha256;  // lower case; always present in entries read from an index
  std::optional<std::string> manifest_url;

  friend bool operator==(const IndexEntry&, const IndexEntry&) = default;
};

}  // namespace tolvane::feed
