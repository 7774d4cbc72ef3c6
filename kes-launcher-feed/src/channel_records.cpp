/*
 * Translates platform and GPU requirement values into the names used in channel documents, through
 * tables indexed by enumeration value, and finds a platform again by searching its table for the
 * name.
 */
#include "feed/channel_records.h"

#include <array>

namespace tolvane::feed {

namespace {

// In the order of the enumerations' values.
constexpr std::array<std::string_view, kPlatformCount> kPlatformNames = {"windows-x64", "windows-arm64", "macos-arm64",
                                                                         "macos-x64",   "linux-x64",     "linux-arm64"};
constexpr std::array<std::string_view, kGpuRequirementCount> kGpuNames = {"none", "recommended", "required"};

}  // namespace

// at throws std::out_of_range for a number outside the table instead of reading past its end.
std::string_view platform_wire_name(Platform platform) { return kPlatformNames.at(static_cast<std::size_t>(platform)); }

// The match is exact, letter case included, so Linux-X64 gives none.
std::optional<Platform> platform_from_wire_name(std::string_view name) {
  for (std::size_t i = 0; i < kPlatformNames.size(); ++i) {
    if (kPlatformNames[i] == name) return static_cast<Platform>(i);
  }
  return std::nullopt;
}

std::string_view gpu_requirement_wire_name(GpuRequirement gpu) { return kGpuNames.at(static_cast<std::size_t>(gpu)); }

std::optional<std::size_t> find_first_slash(std::string_view text) {
  const std::size_t position = text.find('/');
  if (position == std::string_view::npos) return std::nullopt;
  return position;
}

}  // namespace tolvane::feed
