#pragma once
// One app of the library as every view sees it: what the backend reported about its release, its
// installation, its running job and its downloads, next to the profile entry it belongs to.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "model/brand_profile.h"
#include "model/installed_app.h"
#include "model/semver.h"
#include "model/version.h"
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

// The state a row shows, worked out for its check's outcome, with every other fact of the row and
// the computer it was read from, kept by value: a row that changed any of them in place is worked
// out again.
struct KeptRowState {
  std::uint8_t platform_os = 0;
  std::uint8_t platform_arch = 0;
  model::ProfileSnapshot profile;                  // held, as the download's choice holds it
  const void* app = nullptr;                       // the profile entry whose names were matched
  bool installed = false;                          // an installation was known
  std::optional<model::SemVer> installed_version;  // and its version
  std::optional<std::uint8_t> channel_blocked;     // the channel's verdict, when it gave one
  model::AppState state = model::AppState::Checking;
};

// The last release check's outcome, with what it gives the row kept beside it: the download it
// offers on one platform (that choice reads every asset name of the release) and the state the row
// shows, which every view of every frame asks for. Whatever may change the outcome (an assignment,
// a reset, a reference that can write) forgets both; the state also keeps the other facts it was
// worked out from, and is believed only while the row still holds them.
class CheckSlot {
 public:
  CheckSlot() = default;
  template <class Outcome>
  requires(!std::is_same_v<std::remove_cvref_t<Outcome>, CheckSlot> &&
           std::is_assignable_v<std::optional<native::CheckOutcome>&, Outcome&&>) CheckSlot&
  operator=(Outcome&& outcome) {
    outcome_ = std::forward<Outcome>(outcome);
    forget();
    return *this;
  }

  void reset() {
    outcome_.reset();
    forget();
  }
  bool has_value() const { return outcome_.has_value(); }
  explicit operator bool() const { return outcome_.has_value(); }
  const native::CheckOutcome& operator*() const { return *outcome_; }
  const native::CheckOutcome* operator->() const { return &*outcome_; }
  native::CheckOutcome& operator*() {
    forget();
    return *outcome_;
  }
  native::CheckOutcome* operator->() {
    forget();
    return &*outcome_;
  }
  const std::optional<native::CheckOutcome>& outcome() const { return outcome_; }

  // The place in the found release's assets of the download chosen for a platform, remembered by
  // the caller that worked it out; an index, so that a copied row keeps a good answer.
  struct PlatformChoice {
    std::uint8_t platform_os = 0;
    std::uint8_t platform_arch = 0;
    // The profile entry whose names were matched, with its profile held, so that no later entry
    // can be made at its address while the choice is kept.
    model::ProfileSnapshot profile;
    const void* app = nullptr;
    std::optional<std::size_t> asset;  // none: no download suits the platform
  };
  const std::optional<PlatformChoice>& remembered_choice() const { return choice_; }
  void remember_choice(PlatformChoice choice) const { choice_ = choice; }

  const std::optional<KeptRowState>& remembered_state() const { return state_; }
  // A new, empty memory of the state for the caller to fill in place.
  KeptRowState& remember_state() const { return state_.emplace(); }

  friend bool operator==(const CheckSlot& a, const CheckSlot& b) { return a.outcome_ == b.outcome_; }

 private:
  void forget() {
    choice_.reset();
    state_.reset();
  }

  std::optional<native::CheckOutcome> outcome_;
  mutable std::optional<PlatformChoice> choice_;
  mutable std::optional<KeptRowState> state_;
};

// The value of `check_status` until the first release check arrives.
inline constexpr std::uint8_t kCheckStatusUnknown = 2;

struct AppRow {
  PartialDownloadState partial_download;
  CheckSlot check;                                   // none until the app was checked
  std::optional<native::DownloadProgress> progress;  // none while no job runs
  std::optional<model::InstalledApp> installed;      // none when not installed
  std::optional<ChannelBuildState> channel_builds;   // none until the channel reported
  // Why the last download failed for good (the backend's words); kept until the next job reports.
  std::optional<std::string> download_failure;
  // The profile the row was made from or last pointed at, and the app's entry in it.
  model::ProfileSnapshot profile;
  const model::ProfileApp* app = nullptr;
  bool install_state_known = false;                 // an installed-app scan has reported the app
  bool installer_kept = false;                      // the complete installer lies in the downloads folder
  std::uint8_t check_status = kCheckStatusUnknown;  // 1 when the last check came from the release source

  const std::string& id() const { return app->id; }
};

// A row of an app nothing has been reported for yet.
AppRow new_app_row(model::ProfileSnapshot profile, const model::ProfileApp& app);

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
  // find() that tries the row at `near` first: the place the caller expects the row at.
  const AppRow* find(const std::vector<AppRow>& apps, std::string_view id, std::size_t near);
  // The same for the id of a profile entry: a row at `near` that holds the entry itself and was
  // the first of its id is taken without comparing ids.
  const AppRow* find(const std::vector<AppRow>& apps, const model::ProfileApp& entry, std::size_t near);

 private:
  void rebuild(const std::vector<AppRow>& apps);
  // Whether the row at `place` is the first of `id`, told without the map.
  bool first_at(const std::vector<AppRow>& apps, std::size_t place, std::string_view id) const;

  const AppRow* data_ = nullptr;
  std::size_t size_ = 0;
  bool built_ = false;
  // Ids are the profile's own texts, which stay valid: profiles are never freed.
  std::unordered_map<std::string_view, std::size_t> places_;  // the first row of each id
  // Per place, the entry of a row that was the first of its id when the map was built; null for
  // the later rows of an id.
  std::vector<const model::ProfileApp*> firsts_;
  std::size_t last_ = 0;  // the place the last look-up found
};

// The places of a list's rows in the byte order of their ids, rows of one id in list order: for
// walking the list beside a map ordered by id. Worked out again when the list has another length
// or a place holds another profile entry than when it was last sorted.
class AppRowIdOrder {
 public:
  const std::vector<std::size_t>& of(const std::vector<AppRow>& apps);

 private:
  std::vector<std::size_t> order_;
  std::vector<const model::ProfileApp*> entries_;  // per place, the entry it held when sorted
};

// The latest release when the last check found one; null otherwise.
const model::Release* known_release(const AppRow& row);

// A release is known, it lists assets, and the channel blocks this computer's build.
bool build_blocked(const AppRow& row);

// The installed version, when the app is installed and its version could be read.
const model::SemVer* installed_version(const AppRow& row);

}  // namespace tolvane::ui
