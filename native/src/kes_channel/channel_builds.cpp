/*
 * Turns a stored channel snapshot into what the program shows and installs: a release, notices
 * about the machine's fitness, and the build to download. The three questions repeat the same
 * path, from the channel's snapshot through select_channel_build to the chosen entry, so their
 * answers rest on one selection rule. Products for which is_pendry_ostrel holds leave that path at
 * the start and are answered by the Ostrel channel. Before install, the build is worked out again
 * and must match an asset of the release that was offered.
 */
#include "native/kes_channel/channel_builds.h"

#include <utility>

#include "feed/feed_address.h"
#include "feed/feed_error.h"
#include "model/profile_lookup.h"
#include "model/records.h"
#include "model/version.h"
#include "native/kes_channel/ostrel_channel.h"

namespace tolvane::native {
namespace {

// The Ostrel product whose builds come from the Pendry catalog is answered by its own channel.
bool is_pendry_ostrel(KesChannel& channel, std::string_view app_id) {
  if (app_id != kOstrelId) return false;
  std::optional<model::RepositoryProduct> product = channel.sources().find_product(app_id);
  return product && std::holds_alternative<model::ProductSource::PendryCatalog>(product->source.value);
}

std::vector<std::pair<std::string, std::string>> finding_pairs(const std::vector<feed::RequirementFinding>& findings) {
  std::vector<std::pair<std::string, std::string>> lines;
  lines.reserve(findings.size());
  for (const feed::RequirementFinding& finding : findings) lines.emplace_back(finding.en, finding.ar);
  return lines;
}

}  // namespace

// Reduces the selection to three outcomes: a string with the failure in both languages, the chosen
// entry, or NoBuild when nothing suits. The entry index in a chosen result refers to this
// snapshot's entries, so it must not be used with another snapshot.
ChannelSelection select_channel_build(const ChannelSnapshot& snapshot, std::string_view app_id,
                                      const feed::Profile& profile) {
  feed::ReleaseSelection selection = feed::select_release(profile, snapshot.entries, app_id, snapshot.base);
  if (const auto* failed = std::get_if<feed::ReleaseSelection::Failed>(&selection.result)) {
    return feed::bilingual_text(failed->error);
  }
  if (const auto* chosen = std::get_if<feed::ReleaseSelection::Chosen>(&selection.result)) return *chosen;
  return feed::ReleaseSelection::NoBuild{};
}

// Assets are compared as whole values when a build is resolved and again when a download is
// authorized. Both sides must therefore be built here, from the same base and entry; a change to
// how a field is filled affects those matches.
std::optional<model::Asset> channel_asset(std::string_view base, const feed::IndexEntry& entry) {
  Result<std::string, feed::FeedError> url = feed::join_url(base, entry.url);
  if (!url) return std::nullopt;
  const std::size_t slash = entry.url.rfind('/');
  model::Asset asset;
  // The name is the part after the last slash: "win/x64/setup.msi" gives "setup.msi", and a path
  // without a slash is used whole.
  asset.name = slash == std::string::npos ? entry.url : entry.url.substr(slash + 1);
  asset.size = entry.size;
  asset.url = std::move(*url);
  asset.sha256 = entry.artifact_sha256;
  return asset;
}

model::PackageKind package_kind_of(feed::ArtifactKind kind) {
  switch (kind) {
    case feed::ArtifactKind::Msi:
      return model::PackageKind::Msi;
    case feed::ArtifactKind::Zip:
      return model::PackageKind::PortableZip;
    case feed::ArtifactKind::Dmg:
      return model::PackageKind::Dmg;
    case feed::ArtifactKind::AppImage:
      return model::PackageKind::AppImage;
    case feed::ArtifactKind::Deb:
      return model::PackageKind::Deb;
    case feed::ArtifactKind::Rpm:
      return model::PackageKind::Rpm;
    case feed::ArtifactKind::TarGz:
      return model::PackageKind::TarGz;
  }
  // Reached just for a value outside the enumerators. The switch has no default, so a compiler can
  // warn when a new kind is not handled.
  return model::PackageKind::Msi;
}

CheckOutcome channel_release(KesChannel& channel, const model::BrandProfile& profile, const model::ProfileApp& app) {
  if (is_pendry_ostrel(channel, app.id)) {
    OstrelReleaseResult result = channel.sources().ostrel->release(app.id);
    if (auto* release = std::get_if<model::Release>(&result)) return CheckFound{std::move(*release)};
    if (auto* error = std::get_if<std::string>(&result)) return CheckNotAvailable{std::move(*error)};
    // The Pendry catalog offers nothing for this machine (or was not refreshed yet).
    return CheckComingSoon{};
  }
  std::optional<ChannelSnapshot> snapshot = channel.entry(app.id);
  if (!snapshot) {
    // A refusal noted by the last refresh explains why the channel is missing, so it goes before
    // the general request to refresh the index.
    if (std::optional<CheckNotAvailable> refused = channel.refusal(app.id)) return std::move(*refused);
    return CheckNotAvailable{std::string(kRefreshDownloadIndex)};
  }
  ChannelSelection selection = select_channel_build(*snapshot, app.id, channel.system_profile());
  if (auto* reason = std::get_if<std::string>(&selection)) return CheckNotAvailable{std::move(*reason)};
  // No build for this machine is not an error: the app is shown as coming soon, while a failed
  // selection above carries its reason.
  if (std::holds_alternative<feed::ReleaseSelection::NoBuild>(selection)) return CheckComingSoon{};

  const auto& chosen = std::get<feed::ReleaseSelection::Chosen>(selection);
  const feed::IndexEntry& entry = snapshot->entries[chosen.entry_index];
  std::optional<model::Asset> asset = channel_asset(snapshot->base, entry);
  if (!asset) return CheckNotAvailable{std::string(kInvalidDownloadAddress)};

  model::Release release;
  release.tag = entry.machine_version;
  release.version = model::parse_version(entry.machine_version);
  // Example: app name "Editor", upstream version "2.4.1" and revision 3 give "Editor 2.4.1 r3".
  // The tag keeps the machine version instead.
  std::string name = app.name;
  name += ' ';
  name += entry.upstream_version;
  name += " r";
  name += std::to_string(entry.revision);
  release.name = std::move(name);
  release.published_at = entry.published;
  release.html_url = model::releases_page_url(profile, app);
  // Notes are keyed by the entry's relative address, the same key the refresh stores them under.
  // Without a match the release keeps its default notes.
  const auto notes = snapshot->notes.find(entry.url);
  if (notes != snapshot->notes.end()) release.notes = notes->second;
  release.prerelease = false;
  release.assets.push_back(std::move(*asset));
  return CheckFound{std::move(release)};
}

// Collects what the user should know about the build that channel_release would offer. An empty
// result covers several cases: no snapshot, no chosen build, or a build that fits without remarks.
ChannelBuildNotices channel_builds(KesChannel& channel, std::string_view app_id) {
  if (is_pendry_ostrel(channel, app_id)) {
    OstrelStatus status = channel.sources().ostrel->status();
    ChannelBuildNotices notices;
    notices.blocked = status.blocked;
    for (model::Localized& line : status.notices) notices.lines.emplace_back(std::move(line.en), std::move(line.ar));
    return notices;
  }
  std::optional<ChannelSnapshot> snapshot = channel.entry(app_id);
  if (!snapshot) return {};
  ChannelSelection selection = select_channel_build(*snapshot, app_id, channel.system_profile());
  const auto* chosen = std::get_if<feed::ReleaseSelection::Chosen>(&selection);
  // Fits has nothing to report. Other outcomes pass on their findings, and Blocked also sets the
  // flag that stops the install.
  if (chosen == nullptr || chosen->choice.outcome == feed::CandidateOutcome::Fits) return {};
  ChannelBuildNotices notices;
  notices.blocked = chosen->choice.outcome == feed::CandidateOutcome::Blocked;
  notices.lines = finding_pairs(chosen->choice.findings);
  return notices;
}

// Decides anew which build may be installed, instead of taking one from the release as given. The
// product must not be blocked, the channel must still choose a build for this machine, and that
// build must be among the release's assets; otherwise the answer is empty.
std::optional<InstallBuild> resolve_channel_build(KesChannel& channel, std::string_view app_id,
                                                  const model::Release& release) {
  // The Result is true when the product is allowed; an error holds the reason for a block, which
  // is dropped here.
  if (!channel.sources().block_reason(app_id)) return std::nullopt;
  if (is_pendry_ostrel(channel, app_id)) {
    std::optional<model::Asset> asset = channel.sources().ostrel->release_state(release);
    if (!asset) return std::nullopt;
    // The Ostrel installer has an install path of its own; the kind only fills the record.
    return InstallBuild{std::move(*asset), model::PackageKind::Msi};
  }
  std::optional<ChannelSnapshot> snapshot = channel.entry(app_id);
  if (!snapshot) return std::nullopt;
  ChannelSelection selection = select_channel_build(*snapshot, app_id, channel.system_profile());
  const auto* chosen = std::get_if<feed::ReleaseSelection::Chosen>(&selection);
  if (chosen == nullptr || chosen->choice.outcome == feed::CandidateOutcome::Blocked) return std::nullopt;
  std::optional<model::Asset> asset = channel_asset(snapshot->base, snapshot->entries[chosen->entry_index]);
  // If a refresh has changed the chosen build since the release was shown, the new asset is not in
  // the old release and nothing is installed.
  if (!asset || !model::contains_asset(release.assets, *asset)) return std::nullopt;
  return InstallBuild{std::move(*asset), package_kind_of(chosen->choice.kind)};
}

std::optional<InstallBuild> resolve_channel_build(std::string_view app_id, const model::Release& release) {
  return resolve_channel_build(kes_channel(), app_id, release);
}

// Builds the events for one app row. The notices are sent even when they are empty, so that a row
// can drop lines from an earlier check. For the launcher row the AppCheck event is left out, and
// the caller finds the outcome in the returned row.
ChannelRowEvents channel_row_events(KesChannel& channel, const model::BrandProfile& profile,
                                    const model::ProfileApp& app, bool launcher_row) {
  ChannelRowEvents row{channel_release(channel, profile, app), {}};
  ChannelBuildNotices notices = channel_builds(channel, app.id);
  row.events.emplace_back(event::ChannelBuilds{app.id, std::move(notices.lines), notices.blocked});
  if (!launcher_row) row.events.emplace_back(event::AppCheck{row.outcome, app.id, false});
  return row;
}

}  // namespace tolvane::native
