#pragma once
// The installer manager Ostrel comes through the Pendry catalog, not through the maker's channel:
// its signed index and its catalog of installers are fetched, verified for this machine's platform
// and kept in one slot; the readers turn the slot into the Ostrel release, its channel notices and
// the installer to offer. An unsigned Pendry index is always refused.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/result.h"
#include "feed/feed_error.h"
#include "feed/machine_profile.h"
#include "model/catalog.h"
#include "model/installed_app.h"
#include "model/release.h"
#include "model/semver.h"

namespace tolvane::platform {
class Registry;
}  // namespace tolvane::platform

namespace tolvane::feed {
struct OstrelChannel;
}  // namespace tolvane::feed

namespace tolvane::native {

struct HttpAgent;

namespace testing {
struct ChannelAccess;
}  // namespace testing

inline constexpr std::string_view kOstrelId = "ostrel";

// Response limits of the Pendry documents.
inline constexpr std::uint64_t kOstrelIndexLimit = 1'048'576;
inline constexpr std::uint64_t kOstrelSignatureLimit = 16'384;
inline constexpr std::uint64_t kOstrelCatalogLimit = 4'194'304;

// The notes of the Ostrel release: Ostrel updates itself.
inline constexpr std::string_view kOstrelNotesAr = "يتولى Ostrel تحديثاته تلقائيًا. افتح Ostrel للتحديث.";
inline constexpr std::string_view kOstrelNotesEn = "Ostrel manages its own automatic updates. Open Ostrel to update.";

// The catalog key of this machine ("windows-x64", "windows-arm64", "macos-x64", "macos-arm64"):
// the operating system and the native processor decide; none elsewhere.
std::optional<std::string_view> ostrel_platform_key(const feed::Profile& profile);

// Why a stored channel may not be used at `now`: its trust, else Expired, else FutureDated; none
// while it is trusted and inside its window.
std::optional<feed::FeedError> ostrel_channel_failure(const feed::OstrelChannel& channel, std::int64_t now);

// The installer of the channel as a release asset: named after the last segment of its address
// (ASCII letters, digits, ".", "_", "-" only), digest in lower case; none without a usable name.
std::optional<model::Asset> installer_file_name(const feed::OstrelChannel& channel);

// The notes JSON of the Ostrel release, with the installer's version or null.
std::string ostrel_release_notes(const std::optional<std::string>& installer_version);

// The product code every detected Ostrel reports.
inline constexpr std::string_view kOstrelPackage = "com.kesmark.ostrel";

// Looks in the Uninstall keys of HKCU, then HKLM 64-bit, then HKLM 32-bit, for "Pendry Ostrel" or
// "com.kesmark.ostrel" published by "Kesmark" whose install folder holds the regular file
// "ostrel-app.exe". The installation's location is that file, its package kOstrelPackage, its
// version the registered DisplayVersion when that parses, its origin WindowsInstaller.
std::optional<model::InstalledApp> detect_ostrel(const platform::Registry& registry);
// The same in the system's registry.
std::optional<model::InstalledApp> detect_ostrel();

// The Ostrel release, or why there is none.
struct OstrelNoChannel {
  friend bool operator==(const OstrelNoChannel&, const OstrelNoChannel&) = default;
};
using OstrelReleaseResult = std::variant<model::Release, OstrelNoChannel, std::string>;

// Channel notices of the Ostrel product.
struct OstrelStatus {
  bool blocked = false;
  std::vector<model::Localized> notices;  // one (English, Arabic) pair when blocked

  friend bool operator==(const OstrelStatus&, const OstrelStatus&) = default;
};

// What the Ostrel channel reads from the rest of the program; unset members fall back to the
// program's own source.
struct OstrelSources {
  std::function<feed::Profile()> profile;                      // cached_system_profile
  std::function<std::int64_t()> now;                           // whole Unix seconds, 0 before 1970
  std::function<std::optional<model::InstalledApp>()> detect;  // detect_ostrel in the system registry
  std::function<std::optional<model::RepositoryProduct>(std::string_view id)> find_product;  // find_repository_product
  std::string fallback_page;  // the Pendry site: the release page when no catalog product has the id
  // The key the Pendry index is signed with, and its id (the built-in catalog key).
  std::string key_text;
  std::string key_id;
};

// The Ostrel slot. The program has one (ostrel_channel()); tests make their own.
class OstrelChannelState {
 public:
  explicit OstrelChannelState(OstrelSources sources = {});
  ~OstrelChannelState();
  OstrelChannelState(const OstrelChannelState&) = delete;
  OstrelChannelState& operator=(const OstrelChannelState&) = delete;

  // Empties the slot, fetches and verifies the index and catalog for this machine, and stores the
  // result; the slot stays empty on an error and on a machine without a platform key.
  Result<void> refresh(const HttpAgent& agent, std::string_view index_url, std::string_view catalog_url);

  // A copy of the slot.
  std::optional<feed::OstrelChannel> snapshot() const;
  OstrelStatus status() const;
  OstrelReleaseResult release(std::string_view product_id) const;
  // The installer to install or update now; none when nothing is to be offered.
  std::optional<model::Asset> release_state(const model::Release& release) const;
  // The slot's installer equals `build` (no freshness test).
  bool build_matches(const model::Asset& build) const;

  const OstrelSources& sources() const;

 private:
  friend struct testing::ChannelAccess;

  struct State;
  std::unique_ptr<State> state_;
};

// Fetches and verifies the Pendry index (with its signature) and catalog for one platform key;
// none when the index offers no Ostrel there. The index must be signed by the built-in key.
Result<std::optional<feed::OstrelChannel>> fetch_ostrel_catalog(const HttpAgent& agent, std::string_view index_url,
                                                                std::string_view catalog_url,
                                                                std::string_view platform_key, std::int64_t now);
// The same with the key given.
Result<std::optional<feed::OstrelChannel>> fetch_ostrel_catalog(const HttpAgent& agent, std::string_view index_url,
                                                                std::string_view catalog_url,
                                                                std::string_view platform_key, std::int64_t now,
                                                                std::string_view key_id, std::string_view key_text);

// The process-wide Ostrel slot. Written only by the channel refresh; read by the per-app answers,
// the pre-install checks and the Ostrel install.
OstrelChannelState& ostrel_channel();

// The operations on the process-wide slot.
std::optional<feed::OstrelChannel> ostrel_channel_snapshot();
bool ostrel_build_matches(const model::Asset& build);

}  // namespace tolvane::native
