/*
 * Guards a channel download at two points: check_channel_build before the transfer, and
 * authorize_download once the file is on disk. Both look the build up again in the stored
 * snapshots through find_authorized, so an index that expired or a repository that was blocked in
 * the meantime stops the second step too. Builds that the Ostrel channel recognizes go to the
 * callbacks in OstrelInstallerChecks instead.
 */
#include "native/kes_channel/download_authorization.h"

#include <utility>
#include <variant>

#include "feed/build_choice.h"
#include "feed/channel_index.h"
#include "native/kes_channel/channel_builds.h"
#include "native/kes_channel/ostrel_channel.h"
#include "native/kes_channel/verify_download.h"

namespace tolvane::native {
namespace {

// The channel entry that authorizes `build`: a copy of its snapshot and the entry's position,
// after the snapshot's window and the product's repository have been checked again.
struct Authorized {
  ChannelSnapshot snapshot;
  std::size_t entry_index = 0;
  // The reference points into this object's own snapshot and is valid as long as the object is.
  const feed::IndexEntry& entry() const { return snapshot.entries[entry_index]; }
};

// Returns the entry or the text of a refusal. A build matches when the asset computed from an
// entry equals it in full, so a build with an altered address, size or digest finds no entry.
std::variant<Authorized, std::string> find_authorized(KesChannel& channel, const model::Asset& build) {
  std::optional<KesChannel::Found> found =
      channel.find_entry([&build](const ChannelSnapshot& snapshot, const feed::IndexEntry& entry) {
        std::optional<model::Asset> asset = channel_asset(snapshot.base, entry);
        return asset && *asset == build;
      });
  // Also the result when a refresh has since dropped or replaced the entry.
  if (!found) return std::string(kDownloadChannelUnavailable);
  Authorized authorized{std::move(found->snapshot), found->entry_index};

  // The index may have expired since the refresh that stored it.
  const std::int64_t now = channel.sources().now();
  if (auto outside = feed::check_document_window(authorized.snapshot.created, authorized.snapshot.expires, now)) {
    return feed::bilingual_text(*outside);
  }
  if (Result<void> allowed = channel.sources().block_reason(authorized.entry().product); !allowed) {
    return allowed.error();
  }
  return authorized;
}

std::string joined_lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    if (!text.empty()) text += '\n';
    text += line;
  }
  return text;
}

}  // namespace

std::vector<std::string> finding_lines(const std::vector<feed::RequirementFinding>& findings) {
  std::vector<std::string> lines;
  lines.reserve(findings.size());
  for (const feed::RequirementFinding& finding : findings) {
    std::string line = finding.en;
    line += " / ";
    line += finding.ar;
    lines.push_back(std::move(line));
  }
  return lines;
}

Result<void> check_channel_build(KesChannel& channel, const model::Asset& build,
                                 const std::filesystem::path& install_folder, const OstrelInstallerChecks& ostrel) {
  if (channel.sources().ostrel->build_matches(build)) {
    // A missing callback refuses the build; it does not fall through to the signed channel.
    if (!ostrel.resolve_download) return make_error(std::string(kOstrelDownloadNotAuthorized));
    return ostrel.resolve_download(build, install_folder);
  }
  std::variant<Authorized, std::string> found = find_authorized(channel, build);
  if (auto* refusal = std::get_if<std::string>(&found)) return make_error(std::move(*refusal));
  const Authorized& authorized = std::get<Authorized>(found);

  Result<std::optional<feed::ReleaseCandidate>, feed::FeedError> candidate =
      feed::candidate_from_entry(authorized.entry(), authorized.snapshot.base);
  if (!candidate) return make_error(feed::bilingual_text(candidate.error()));
  // Two layers: an error means the entry could not be read as a candidate, while an empty value
  // means its installer is of no supported type.
  if (!candidate->has_value()) return make_error(std::string(kUnsupportedInstaller));

  // A fresh probe: the free space of the volume the app goes to, measured now.
  const feed::Profile profile = channel.sources().probe_requirements(install_folder);
  // The list holds this one candidate, so the question is whether this build suits the machine,
  // not which build suits it best.
  std::optional<feed::CandidateChoice> choice = feed::select_candidate(profile, {**candidate});
  if (!choice) return make_error(std::string(kNoCompatibleBuild));
  // Findings that do not block let the download go on; the refusal text lists findings for a
  // blocked build alone.
  if (choice->outcome != feed::CandidateOutcome::Blocked) return {};
  return make_error(joined_lines(finding_lines(choice->findings)));
}

Result<void> authorize_download(KesChannel& channel, const model::Asset& build, const std::filesystem::path& file,
                                const OstrelInstallerChecks& ostrel) {
  if (channel.sources().ostrel->build_matches(build)) {
    if (!ostrel.verify_installer) return make_error(std::string(kOstrelDownloadNotAuthorized));
    return ostrel.verify_installer(build, file);
  }
  std::variant<Authorized, std::string> found = find_authorized(channel, build);
  if (auto* refusal = std::get_if<std::string>(&found)) return make_error(std::move(*refusal));
  // A reference into found, which must therefore stay alive until the file has been checked.
  const feed::IndexEntry& entry = std::get<Authorized>(found).entry();
  // Size and digest come from the index entry, and the file's content has to agree with both.
  if (auto error = verify_downloaded_file(entry.size, entry.artifact_sha256, file)) {
    return make_error(feed::bilingual_text(*error));
  }
  return {};
}

}  // namespace tolvane::native
