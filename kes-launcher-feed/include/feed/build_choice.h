#pragma once
// The choice of the channel build this machine should install: a build for the machine's own
// processor before an emulated one, then the installer kind the system prefers, then index
// order; the first candidate without a blocking requirement finding wins.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "feed/channel_index.h"
#include "feed/channel_records.h"
#include "feed/feed_error.h"
#include "feed/machine_profile.h"
#include "feed/requirement_findings.h"

namespace tolvane::feed {

// The installer kind, from the end of the file name: ".msi", ".zip", ".dmg", ".appimage", ".deb",
// ".rpm", ".tar.gz".
enum class ArtifactKind : std::uint8_t { Msi = 0, Zip = 1, Dmg = 2, AppImage = 3, Deb = 4, Rpm = 5, TarGz = 6 };

// One installable build.
struct ReleaseCandidate {
  Requirements requirements;  // disk_mb at least the installer's size in whole MiB
  std::string artifact_url;   // absolute address of the installer
  Platform platform = Platform::WindowsX64;
  ArtifactKind kind = ArtifactKind::Msi;

  friend bool operator==(const ReleaseCandidate&, const ReleaseCandidate&) = default;
};

enum class CandidateOutcome : std::uint8_t { Fits = 0, FitsWithWarnings = 1, Blocked = 2 };

struct CandidateChoice {
  CandidateOutcome outcome = CandidateOutcome::Fits;
  // None for Fits; the warnings for FitsWithWarnings; for Blocked the blocking findings, then
  // the warnings.
  std::vector<RequirementFinding> findings;
  std::size_t index = 0;  // position in the candidate list
  bool native = true;     // false when the build runs through emulation
  Platform platform = Platform::WindowsX64;
  ArtifactKind kind = ArtifactKind::Msi;

  friend bool operator==(const CandidateChoice&, const CandidateChoice&) = default;
};

struct ReleaseSelection {
  // The first matching entry whose installer address cannot be formed.
  struct Failed {
    FeedError error;
    friend bool operator==(const Failed&, const Failed&) = default;
  };
  // No candidate matches this machine's platforms and installer kinds.
  struct NoBuild {
    friend bool operator==(const NoBuild&, const NoBuild&) = default;
  };
  // The choice (possibly Blocked) and the position of its entry in the index's entry list.
  struct Chosen {
    CandidateChoice choice;
    std::size_t entry_index = 0;
    friend bool operator==(const Chosen&, const Chosen&) = default;
  };

  std::variant<Failed, NoBuild, Chosen> result;

  friend bool operator==(const ReleaseSelection&, const ReleaseSelection&) = default;
};

std::optional<ArtifactKind> artifact_kind(std::string_view file_name);

// The entry as a candidate; none when its installer kind is not one of ours; the FeedError of
// join_url when its address cannot be formed. `base` is what the relative installer path is
// joined to.
Result<std::optional<ReleaseCandidate>, FeedError> candidate_from_entry(const IndexEntry& entry, std::string_view base);

// The installer kinds this machine takes, most wanted first.
std::vector<ArtifactKind> package_kind_preference(const Profile& profile);

// Absent when no candidate matches the machine's platforms and kinds.
std::optional<CandidateChoice> select_candidate(const Profile& profile,
                                                const std::vector<ReleaseCandidate>& candidates);

// The build of `product_id` for this machine among the entries of a signed index.
ReleaseSelection select_release(const Profile& profile, const std::vector<IndexEntry>& entries,
                                std::string_view product_id, std::string_view base);

}  // namespace tolvane::feed
