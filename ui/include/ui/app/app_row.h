#pragma once
// One app of the library as every view sees it: what the backend reported about its release, its
// installation, its running job and its downloads, next to the profile entry it belongs to.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "model/brand_profile.h"
#include "model/installed_app.h"
#include "native/download/download.h"
#include "native/runtime/backend_events.h"

namespace tolvane::ui {

// The installer's partial file kept in the downloads folder.
struct PartialDownloadState {
  bool present = false;
  std::uint64_t bytes = 0;  // already on disk
  std::uint64_t total = 0;  // expected size; 0 when not given

  friend bool operator==(const PartialDownloadState&, const PartialDownloadState&) = default;
};

// What the signed download channel said about this computer's build of the app.
struct ChannelBuildState {
  std::vector<std::pair<std::string, std::string>> notices;  // English, Arabic
  std::uint8_t blocked = 0;                                  // non-zero: no build may be installed

  friend bool operator==(const ChannelBuildState&, const ChannelBuildState&) = default;
};

// The value of `check_status` until the first release check arrives.
inline constexpr std::uint8_t kCheckStatusUnknown = 2;

struct AppRow {
  PartialDownloadState partial_download;
  std::optional<native::CheckOutcome> check;         // none until the app was checked
  std::optional<native::DownloadProgress> progress;  // none while no job runs
  std::optional<model::InstalledApp> installed;      // none when not installed
  std::optional<ChannelBuildState> channel_builds;   // none until the channel reported
  // The app's entry in the active profile. Profiles are never freed, so it stays valid.
  const model::ProfileApp* app = nullptr;
  bool install_state_known = false;                 // an installed-app scan has reported the app
  bool installer_kept = false;                      // the complete installer lies in the downloads folder
  std::uint8_t check_status = kCheckStatusUnknown;  // 1 when the last check came from the release source

  const std::string& id() const { return app->id; }
};

// A row of an app nothing has been reported for yet.
AppRow new_app_row(const model::ProfileApp& app);

// The first row of `apps` whose app id is byte-equal to `id`; null when none.
AppRow* find_app_row(std::vector<AppRow>& apps, std::string_view id);
const AppRow* find_app_row(const std::vector<AppRow>& apps, std::string_view id);

// find_app_row through a map from id to place, for the callers that look up many ids a frame. It
// is built on the first look-up and again whenever the list it was built over has changed: another
// buffer or length, a kept place whose row has another id, or an id the map lacks that the list
// holds (the only look-up that scans the list).
class AppRowIndex {
 public:
  AppRow* find(std::vector<AppRow>& apps, std::string_view id);
  const AppRow* find(const std::vector<AppRow>& apps, std::string_view id);

 private:
  void rebuild(const std::vector<AppRow>& apps);

  const AppRow* data_ = nullptr;
  std::size_t size_ = 0;
  bool built_ = false;
  // Ids are the profile's own texts, which stay valid: profiles are never freed.
  std::unordered_map<std::string_view, std::size_t> places_;  // the first row of each id
};

// The latest release when the last check found one; null otherwise.
const model::Release* known_release(const AppRow& row);

// A release is known, it lists assets, and the channel blocks this computer's build.
bool build_blocked(const AppRow& row);

// The installed version, when the app is installed and its version could be read.
const model::SemVer* installed_version(const AppRow& row);

}  // namespace tolvane::ui
