/*
 * Picks the build of one product to install on this machine. Index entries of the product become
 * candidates with a joined address, a package kind and a disk requirement, and these are tried
 * platform by platform and kind by kind against the machine profile. The first candidate without a
 * blocking finding wins; if none gets through, the first blocked one is reported with its
 * findings. Positions are carried along so that the result points back to the original index
 * entry.
 */
#include "feed/build_choice.h"

#include <algorithm>
#include <array>
#include <utility>

#include "base/ascii.h"
#include "feed/feed_address.h"

namespace tolvane::feed {
namespace {

constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;

// Endings in the order they are tested.
constexpr std::array<std::pair<std::string_view, ArtifactKind>, 7> kEndings = {{
    {".msi", ArtifactKind::Msi},
    {".zip", ArtifactKind::Zip},
    {".dmg", ArtifactKind::Dmg},
    {".appimage", ArtifactKind::AppImage},
    {".deb", ArtifactKind::Deb},
    {".rpm", ArtifactKind::Rpm},
    {".tar.gz", ArtifactKind::TarGz},
}};

struct PlatformChoice {
  Platform platform;
  bool native;
};

// The channel platforms this machine runs, its own processor's first.
std::vector<PlatformChoice> platform_preference(const Profile& profile) {
  switch (profile.os) {
    case OsFamily::Windows:
      if (profile.native_arch == Arch::X64) return {{Platform::WindowsX64, true}};
      // The order matters: select_candidate tries every arm64 candidate before an x64 one, and the
      // false marks x64 as running through emulation.
      if (profile.native_arch == Arch::Arm64) return {{Platform::WindowsArm64, true}, {Platform::WindowsX64, false}};
      return {};
    case OsFamily::Macos:
      if (profile.native_arch == Arch::X64) return {{Platform::MacosX64, true}};
      if (profile.native_arch == Arch::Arm64) return {{Platform::MacosArm64, true}, {Platform::MacosX64, false}};
      return {};
    case OsFamily::Linux:
      if (profile.native_arch == Arch::X64) return {{Platform::LinuxX64, true}};
      // Unlike on Windows and macOS, arm64 gets no x64 fallback here.
      if (profile.native_arch == Arch::Arm64) return {{Platform::LinuxArm64, true}};
      return {};
    case OsFamily::Other:
      return {};
  }
  return {};
}

// Rounds up by the remainder instead of adding kMiB - 1 first, which could overflow for huge
// sizes. 1,048,577 bytes give 2, and 0 gives 0.
std::uint64_t whole_mib_up(std::uint64_t bytes) { return bytes / kMiB + (bytes % kMiB != 0 ? 1 : 0); }

}  // namespace

std::optional<ArtifactKind> artifact_kind(std::string_view file_name) {
  // The endings in kEndings are lower case, so "Setup.MSI" matches only after this lowering.
  const std::string name = lower_ascii_letters(file_name);
  for (const auto& [ending, kind] : kEndings) {
    if (name.ends_with(ending)) return kind;
  }
  return std::nullopt;
}

Result<std::optional<ReleaseCandidate>, FeedError> candidate_from_entry(const IndexEntry& entry,
                                                                        std::string_view base) {
  const auto slash = entry.url.rfind('/');
  const std::string_view file_name =
      slash == std::string::npos ? std::string_view(entry.url) : std::string_view(entry.url).substr(slash + 1);
  const auto kind = artifact_kind(file_name);
  // An unknown ending is a success without a candidate, not an error, so select_release passes
  // over the entry. Its address is not joined either, so it cannot fail the selection.
  if (!kind) return std::optional<ReleaseCandidate>();

  ReleaseCandidate candidate;
  candidate.requirements = entry.requirements.value_or(Requirements{});
  const std::uint64_t artifact_mb = whole_mib_up(entry.size);
  auto& disk = candidate.requirements.disk_mb;
  // The requirement is never below the size of the download itself: a stated 100 with a file of
  // 150.5 MiB becomes 151, while a stated 500 stays.
  disk = disk ? std::max(*disk, artifact_mb) : artifact_mb;

  auto joined = join_url(base, entry.url);
  if (!joined) return joined.error();
  candidate.artifact_url = std::move(*joined);
  candidate.platform = entry.platform;
  candidate.kind = *kind;
  return std::optional<ReleaseCandidate>(std::move(candidate));
}

std::vector<ArtifactKind> package_kind_preference(const Profile& profile) {
  switch (profile.os) {
    case OsFamily::Windows:
      return {ArtifactKind::Msi, ArtifactKind::Zip};
    case OsFamily::Macos:
      return {ArtifactKind::Dmg};
    case OsFamily::Linux: {
      using K = ArtifactKind;
      // Tested before the package family, so a Deb machine with musl still gets only TarGz. An
      // undetermined libc is treated like glibc.
      if (profile.libc && profile.libc->kind == LibcKind::Musl) return {K::TarGz};
      if (profile.package_family == PackageFamily::Deb) return {K::Deb, K::AppImage, K::TarGz};
      if (profile.package_family == PackageFamily::Rpm) return {K::Rpm, K::AppImage, K::TarGz};
      return {K::AppImage, K::TarGz};
    }
    case OsFamily::Other:
      return {};
  }
  return {};
}

std::optional<CandidateChoice> select_candidate(const Profile& profile,
                                                const std::vector<ReleaseCandidate>& candidates) {
  std::optional<CandidateChoice> first_blocked;
  const auto kinds = package_kind_preference(profile);
  // Platform outranks kind, and kind outranks list position: on arm64 Windows a native Zip is
  // tried before an emulated Msi. Among equals the earlier candidate wins.
  for (const auto& [platform, native] : platform_preference(profile)) {
    for (const ArtifactKind kind : kinds) {
      for (std::size_t index = 0; index < candidates.size(); ++index) {
        const auto& candidate = candidates[index];
        if (candidate.platform != platform || candidate.kind != kind) continue;
        auto findings = evaluate_candidate(profile, candidate.requirements, native);
        CandidateChoice choice{CandidateOutcome::Fits, {}, index, native, platform, kind};
        // Warnings do not delay the choice: a candidate with warnings is returned at once, even if
        // a later one would have none.
        if (findings.blocking.empty()) {
          if (!findings.warnings.empty()) choice.outcome = CandidateOutcome::FitsWithWarnings;
          choice.findings = std::move(findings.warnings);
          return choice;
        }
        // Only the first blocked candidate is kept, but the search goes on, since a later kind or
        // platform may still fit.
        if (first_blocked) continue;
        choice.outcome = CandidateOutcome::Blocked;
        choice.findings = std::move(findings.blocking);
        // Blocking findings come first and warnings after them, so the list alone does not show
        // where one group ends.
        choice.findings.insert(choice.findings.end(), std::make_move_iterator(findings.warnings.begin()),
                               std::make_move_iterator(findings.warnings.end()));
        first_blocked = std::move(choice);
      }
    }
  }
  // Empty when no candidate matched a platform and kind of this machine, which select_release
  // turns into NoBuild.
  return first_blocked;
}

ReleaseSelection select_release(const Profile& profile, const std::vector<IndexEntry>& entries,
                                std::string_view product_id, std::string_view base) {
  std::vector<ReleaseCandidate> candidates;
  // Runs parallel to candidates, because skipped entries shift the numbering. If entries 0 and 1
  // are skipped and entry 2 is kept, candidate 0 maps to position 2.
  std::vector<std::size_t> entry_positions;
  for (std::size_t position = 0; position < entries.size(); ++position) {
    const auto& entry = entries[position];
    if (entry.product != product_id) continue;
    auto made = candidate_from_entry(entry, base);
    // One address that cannot be joined fails the whole selection, even when its entry is for
    // another platform.
    if (!made) return {ReleaseSelection::Failed{made.error()}};
    if (*made) {
      candidates.push_back(std::move(**made));
      entry_positions.push_back(position);
    }
  }
  auto choice = select_candidate(profile, candidates);
  if (!choice) return {ReleaseSelection::NoBuild{}};
  // Looked up before choice is moved into the result.
  const std::size_t entry_index = entry_positions[choice->index];
  return {ReleaseSelection::Chosen{std::move(*choice), entry_index}};
}

}  // namespace tolvane::feed
