#pragma once
// The per-app answers of the signed channel: the latest release of an app, the requirement
// findings of the build chosen for this machine, and the file to download when it is installed.
// Each works on a copy of one channel snapshot; the Ostrel product is answered by its own channel.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "feed/build_choice.h"
#include "model/brand_profile.h"
#include "model/release.h"
#include "native/jobs/install_build.h"
#include "native/kes_channel/kes_channel.h"
#include "native/runtime/backend_events.h"

namespace tolvane::native {

// The requirement findings of the build chosen for this machine (not a list of builds).
struct ChannelBuildNotices {
  bool blocked = false;  // the chosen build is blocked by its findings
  // One (English, Arabic) pair per finding: the warnings of a fitting build, or the blocking
  // findings and then the warnings of a blocked one.
  std::vector<std::pair<std::string, std::string>> lines;

  friend bool operator==(const ChannelBuildNotices&, const ChannelBuildNotices&) = default;
};

// Shown while an app has no verified channel.
inline constexpr std::string_view kRefreshDownloadIndex = "Refresh the download index / حدّث فهرس التنزيلات";
inline constexpr std::string_view kInvalidDownloadAddress = "Invalid download address / عنوان تنزيل غير صالح";
inline constexpr std::string_view kDownloadIndexUnreachable =
    "The download index couldn't be reached. Check the connection, then refresh. / تعذّر الوصول إلى فهرس التنزيلات. "
    "تحقّق من الاتصال ثم حدّثه.";
inline constexpr std::string_view kDownloadIndexNotFound =
    "The download index wasn't found at its address. / لم يُعثر على فهرس التنزيلات في عنوانه.";

// The build choice among a snapshot's entries, with a FeedError turned into its "{en} / {ar}" text.
using ChannelSelection = std::variant<std::string, feed::ReleaseSelection::NoBuild, feed::ReleaseSelection::Chosen>;
ChannelSelection select_channel_build(const ChannelSnapshot& snapshot, std::string_view app_id,
                                      const feed::Profile& profile);

// The download of an entry: its file name (the url after its last "/"), size, address below the
// base and digest; none when the address cannot be joined.
std::optional<model::Asset> channel_asset(std::string_view base, const feed::IndexEntry& entry);

// The package kind of an installer kind.
model::PackageKind package_kind_of(feed::ArtifactKind kind);

// The latest release of an app of `profile` on its channel (a blocked build still counts).
CheckOutcome channel_release(KesChannel& channel, const model::BrandProfile& profile, const model::ProfileApp& app);
// The findings of the build chosen for this machine.
ChannelBuildNotices channel_builds(KesChannel& channel, std::string_view app_id);
// The build to download for `release`; none unless its repository allows it, a build fits this
// machine without a block, and `release` still lists exactly that file.
std::optional<InstallBuild> resolve_channel_build(KesChannel& channel, std::string_view app_id,
                                                  const model::Release& release);

// The same on the process-wide channel.
std::optional<InstallBuild> resolve_channel_build(std::string_view app_id, const model::Release& release);

// The two events the catalog refresh sends for one app row: ChannelBuilds, then AppCheck (the
// AppCheck only for an app, not for the launcher's own row). Also gives the outcome, so that the
// caller can keep a Found release.
struct ChannelRowEvents {
  CheckOutcome outcome;
  std::vector<BackendEvent> events;
};
ChannelRowEvents channel_row_events(KesChannel& channel, const model::BrandProfile& profile,
                                    const model::ProfileApp& app, bool launcher_row);

}  // namespace tolvane::native
