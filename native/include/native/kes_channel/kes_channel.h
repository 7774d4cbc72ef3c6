#pragma once
// The maker's signed download channels as the backend knows them: one verified snapshot per
// channel, rebuilt whole from the network at each catalog refresh and swapped in at its end, and
// the machine profile that every build choice of the process uses.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "base/result.h"
#include "feed/channel_index.h"
#include "feed/machine_profile.h"
#include "model/brand_profile.h"
#include "model/catalog.h"
#include "native/runtime/backend_events.h"
#include "platform/environment.h"

namespace tolvane::native {

struct HttpAgent;
class OstrelChannelState;

namespace testing {
struct ChannelAccess;
}  // namespace testing

// Response limits of the channel documents.
inline constexpr std::uint64_t kChannelIndexLimit = 1'048'576;  // index and each manifest
inline constexpr std::uint64_t kChannelSignatureLimit = 16'384;
inline constexpr std::uint64_t kReleaseNotesLimit = 65'536;  // each release-notes file

// What a build says when its notes cannot be fetched.
inline constexpr std::string_view kNoReleaseNotesEn = "No release notes are available for this build.";
inline constexpr std::string_view kNoReleaseNotesAr = "لا تتوفر ملاحظات لهذا الإصدار.";

// One verified channel.
struct ChannelSnapshot {
  // Every build of the index as its platform manifest lists it: index order, then manifest order.
  std::vector<feed::IndexEntry> entries;
  std::int64_t created = 0;  // the index's window, Unix seconds
  std::int64_t expires = 0;
  feed::IndexTrust trust = feed::IndexTrust::Unsigned;  // Verified or UnsignedAllowed once stored
  std::string base;                                     // artifact, manifest and note paths are joined to it
  std::string index_url;
  std::string signature_url;
  std::unordered_set<std::string> product_ids;  // the catalog products that name this channel
  // Notes JSON ({"ar":…,"en":…}) of the builds chosen for this machine, by the build's url.
  std::map<std::string, std::string> notes;

  friend bool operator==(const ChannelSnapshot&, const ChannelSnapshot&) = default;
};

// A deep copy of every field.
ChannelSnapshot clone_channel_snapshot(const ChannelSnapshot& snapshot);

// The compact notes JSON: "ar" first, then "en", standard JSON escaping.
std::string release_notes_json(std::string_view ar, std::string_view en);

// What the channel reads from the rest of the program. Every member is optional: an unset one
// falls back to the program's own source (named on each line).
struct ChannelSources {
  // The catalog products: those of the last stored repository refresh, else the built-in catalog.
  std::function<std::vector<model::RepositoryProduct>()> products;
  // The public key of an enabled repository with this id; none for a missing or disabled one.
  std::function<std::optional<std::string>(std::string_view repository_id)> repository_key;
  // Refused with the reason when the repository of this product forbids installing now.
  std::function<Result<void>(std::string_view product_id)> block_reason;
  // The apps of the refreshed profile whose chosen builds get notes: its apps in order, then its
  // launcher row.
  std::function<std::vector<std::string>(const model::BrandProfile& profile)> app_ids;
  // The catalog product with this id (the Ostrel test of the per-app answers).
  std::function<std::optional<model::RepositoryProduct>(std::string_view id)> find_product;
  // TOLVANE_FEED and TOLVANE_ALLOW_UNSIGNED.
  platform::EnvironmentLookup environment;
  // Whole Unix seconds, 0 before 1970.
  std::function<std::int64_t()> now;
  // The machine, probed once per channel object (probe_machine).
  std::function<feed::Profile()> probe_machine;
  // The machine with the free space of the volume that will hold a folder (probe_requirements).
  std::function<feed::Profile(const std::filesystem::path& folder)> probe_requirements;
  // The Ostrel product's own channel, refreshed on the way and asked for the Ostrel answers
  // (ostrel_channel()).
  OstrelChannelState* ostrel = nullptr;
};

// The channel snapshots and the machine profile cell. The program has one (kes_channel()); tests
// make their own with sources of their choosing.
class KesChannel {
 public:
  explicit KesChannel(ChannelSources sources = {});
  ~KesChannel();
  KesChannel(const KesChannel&) = delete;
  KesChannel& operator=(const KesChannel&) = delete;

  // Rebuilds every snapshot from the network; readers find none until it ends. A channel that
  // cannot be fetched or verified is left out, silently. Refreshes the Ostrel channel on the way.
  // The notes fetched are those of the apps of `profile`, the refreshing job's.
  void refresh(const HttpAgent& agent, const model::BrandProfile& profile);

  // A copy of the first snapshot (in key order) that serves the app; none while a refresh runs.
  std::optional<ChannelSnapshot> entry(std::string_view app_id);

  // Why the last refresh left out the channel that serves the app; none when it did not.
  std::optional<CheckNotAvailable> refusal(std::string_view app_id);

  // A copy of the first snapshot holding an entry for which `matches` is true, with that entry's
  // position; none when no entry matches.
  struct Found {
    ChannelSnapshot snapshot;
    std::size_t entry_index = 0;
  };
  std::optional<Found> find_entry(const std::function<bool(const ChannelSnapshot&, const feed::IndexEntry&)>& matches);

  // The machine profile, probed on the first call; callers that arrive during the probe wait for it.
  feed::Profile system_profile();

  // The sources with every unset member filled in.
  const ChannelSources& sources() const;

 private:
  friend struct testing::ChannelAccess;

  struct State;
  std::unique_ptr<State> state_;
};

// The process-wide channel. Written only by the catalog refresh; read by the per-app answers, the
// pre-install checks and the download authorization.
KesChannel& kes_channel();

// The machine profile of the process-wide channel.
feed::Profile cached_system_profile();

}  // namespace tolvane::native
