#pragma once
// How one build's requirements compare with this machine: every shortfall as a finding with a
// short code and an English and an Arabic sentence. A blocking finding rules the build out; a
// warning is shown but lets it be chosen; a value the probe could not measure only warns.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "feed/channel_records.h"
#include "feed/machine_profile.h"

namespace tolvane::feed {

struct RequirementFinding {
  std::string code;  // "emulated_build", "ram_below_requirement", "check_skipped" …
  std::string en;
  std::string ar;

  friend bool operator==(const RequirementFinding&, const RequirementFinding&) = default;
};

RequirementFinding requirement_finding(std::string code, std::string en, std::string ar);
// "check_skipped" for a measurement the probe could not make, named in both languages.
RequirementFinding unmeasured_finding(std::string_view what_en, std::string_view what_ar);

// Both lists in evaluation order.
struct CandidateFindings {
  std::vector<RequirementFinding> blocking;
  std::vector<RequirementFinding> warnings;

  friend bool operator==(const CandidateFindings&, const CandidateFindings&) = default;
};

// Checks emulation, the minimum system version, memory, disk, processor features and the display
// adapter, in this order. `native` is false when the build would run through emulation.
CandidateFindings evaluate_candidate(const Profile& profile, const Requirements& requirements, bool native);

// "13.0.1" → {13, 0, 1}: 1 to 128 bytes, not trimmed, each part ASCII digits within 32 bits.
std::optional<std::vector<std::uint32_t>> parse_dotted_version(std::string_view text);

enum class DottedOrder : std::uint8_t { Less, Equal, Greater, NotComparable };
// Position by position, a missing position counting as 0 ("13" equals "13.0").
DottedOrder compare_dotted_versions(std::string_view a, std::string_view b);

}  // namespace tolvane::feed
