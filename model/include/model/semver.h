#pragma once
// Semantic Versioning 2.0.0 values and their strict grammar.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane::model {

struct SemVer {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::vector<std::string> pre;  // pre-release identifiers, in order; empty for a release
  std::string build;             // build metadata after "+", empty when there is none

  friend bool operator==(const SemVer&, const SemVer&) = default;
};

// Strict Semantic Versioning 2.0.0: three numbers without leading zeros, no "v", no white space.
std::optional<SemVer> parse_semver_strict(std::string_view text);

// Whether parse_semver_strict reads `text`, without building the version.
bool is_semver_strict(std::string_view text);

// Canonical text: "1.2.3", then "-" and the pre-release identifiers, then "+" and the build metadata.
std::string to_string(const SemVer& version);

}  // namespace tolvane::model
