#pragma once
// Everything the backend reports to the window: the events, the outcome of an app check, and the
// queue that workers append to and the window empties once per frame.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "base/result.h"
#include "model/installed_app.h"
#include "model/notice.h"
#include "model/release.h"
#include "native/download/download.h"

namespace tolvane::feed {
struct RepositoryConfig;
}  // namespace tolvane::feed

namespace tolvane::native {

struct RepositoryRefresh;

// The result of checking one app for its latest release.
struct CheckFound {
  model::Release release;
  friend bool operator==(const CheckFound&, const CheckFound&) = default;
};
// The app is listed but has no release yet.
struct CheckComingSoon {
  friend bool operator==(const CheckComingSoon&, const CheckComingSoon&) = default;
};
// Why a check could not read the app's download index, when that is the reason.
enum class CheckFault : std::uint8_t { None, Offline, NotFound, SignatureInvalid, Expired };
struct CheckNotAvailable {
  std::string reason;  // shown to the user
  CheckFault fault = CheckFault::None;
  friend bool operator==(const CheckNotAvailable&, const CheckNotAvailable&) = default;
};
using CheckOutcome = std::variant<CheckFound, CheckComingSoon, CheckNotAvailable>;

// The event variants, in the order the window matches them.
namespace event {

// The repository records are shared read-only: the refresh result is built once and never
// changed after it is pushed.
struct RepositoriesRefreshed {
  std::shared_ptr<const RepositoryRefresh> refresh;
};
struct RepositoryAdded {
  Result<std::shared_ptr<const feed::RepositoryConfig>> result;  // the added repository, or why not
};
struct DownloadCacheState {
  std::string folder;                // the downloads folder shown to the user
  std::optional<std::string> error;  // the failed cache action or measurement
  std::uint64_t total_bytes = 0;     // saturates instead of overflowing
  bool downloads_running = false;    // true while any job is registered
};
struct MachineProfile {
  std::string json;
};
struct ChannelBuilds {
  std::string app_id;
  std::vector<std::pair<std::string, std::string>> lines;  // findings: English, Arabic
  bool blocked = false;
};
struct AppCheck {
  CheckOutcome outcome;
  std::string app_id;
  bool from_release_source = false;  // the outcome came from the GitHub release source
};
struct LauncherUpdate {
  model::Release release;  // a newer release of the launcher itself
};
// The launcher's own update was handed to the installer; the window then asks to quit.
struct LauncherUpdateFinished {};
struct FeedRefreshed {
  std::vector<model::Notice> renames;  // one per app rename
  std::vector<model::Notice> notices;  // announcements and alerts
};
struct InstalledChanged {
  std::string app_id;
  std::optional<model::InstalledApp> installed;  // none when the app is not installed
};
struct Progress {
  DownloadProgress progress;
  std::string app_id;
};
struct PartialSize {
  std::uint64_t bytes_on_disk = 0;
  std::uint64_t expected_size = 0;
  friend bool operator==(const PartialSize&, const PartialSize&) = default;
};
struct PartialDownload {
  std::optional<PartialSize> partial;  // none when no partial file exists
  std::string app_id;
};
struct DownloadReady {
  std::string app_id;
  bool ready = false;  // the complete installer lies in the downloads folder
};
// Texts the window recognises when is_error is true: "paused" (no toast), "cancelled" and
// "install cancelled".
struct Notice {
  bool is_error = false;
  std::string message;
  std::string app_id;
};
struct Screenshot {
  std::string app_id;
  std::string picture;         // the picture's name from the app's details
  Result<std::string> result;  // the picture's bytes, or why there are none
};
struct RefreshStarted {};
struct RefreshFinished {
  std::optional<std::int64_t> rate_limited_until;  // only when worst_status >= 2 and rate-limited now
  std::int64_t checked_at = 0;                     // when the refresh ended
  std::uint8_t worst_status = 0;                   // 0 to 3
};

}  // namespace event

using BackendEvent =
    std::variant<event::RepositoriesRefreshed, event::RepositoryAdded, event::DownloadCacheState, event::MachineProfile,
                 event::ChannelBuilds, event::AppCheck, event::LauncherUpdate, event::LauncherUpdateFinished,
                 event::FeedRefreshed, event::InstalledChanged, event::Progress, event::PartialDownload,
                 event::DownloadReady, event::Notice, event::Screenshot, event::RefreshStarted, event::RefreshFinished>;

// The events on their way to the window. Any thread pushes; the window takes them all once per
// frame.
class EventQueue {
 public:
  using Repaint = std::function<void()>;

  // `repaint` wakes the window (or the tray-only loop); it is called after every push, on the
  // pushing thread, with no lock held.
  explicit EventQueue(std::shared_ptr<const Repaint> repaint);

  EventQueue(const EventQueue&) = delete;
  EventQueue& operator=(const EventQueue&) = delete;

  void push(BackendEvent event);

  // Every queued event in push order; the queue is left empty.
  std::vector<BackendEvent> take();

 private:
  std::shared_ptr<const Repaint> repaint_;
  std::mutex mutex_;
  std::vector<BackendEvent> events_;
};

inline void push_backend_event(EventQueue& queue, BackendEvent event) { queue.push(std::move(event)); }
inline std::vector<BackendEvent> take_events(EventQueue& queue) { return queue.take(); }

// One Screenshot event with the picture's bytes or an error text.
void push_screenshot_event(EventQueue& queue, std::string app_id, std::string picture, Result<std::string> result);

}  // namespace tolvane::native
