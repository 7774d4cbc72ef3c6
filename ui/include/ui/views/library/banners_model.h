#pragma once
// The banners above the library: the launcher's own update (its actions, or the progress of the
// update) and the feed's announcements that the user has not dismissed.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/notice.h"
#include "model/release.h"
#include "native/download/download.h"
#include "ui/app/launcher_app.h"

namespace tolvane::ui {

// At most this many announcements are shown at once.
inline constexpr std::size_t kMaxAnnouncements = 3;

struct LauncherBannerPlan {
  std::string title;  // "Tolvane {version} is available.", translated
  // No update running: Dismiss, then "Update and restart" or "Download", then "What's new".
  bool self_update = false;
  std::string download_url;  // what "Download" opens
  std::string page_url;      // the release page ("What's new")
  // An update running: its text, the bar's fraction when known, and Cancel while it waits.
  std::optional<std::string> progress_text;
  std::optional<float> fraction;
  bool cancel = false;

  friend bool operator==(const LauncherBannerPlan&, const LauncherBannerPlan&) = default;
};

LauncherBannerPlan launcher_banner_plan(const LauncherApp& app, const model::Release& release);

// The progress text of the launcher's own update at `progress`.
std::string launcher_progress_text(const native::DownloadProgress& progress);

// The paragraph direction of a banner's text. The program's own sentences (the launcher's title)
// read in the interface's direction; the feed's texts in that of their first letter (the
// interface's when they have none), so that an English announcement keeps its full stop at its
// end in the Arabic interface.
bool banner_text_rtl(std::string_view text, bool from_feed, bool interface_rtl);

// Copies of the first announcements not dismissed, in feed order.
std::vector<model::Notice> visible_announcements(const LauncherApp& app);

// Dismisses an announcement for good (and the feed alert with the same id).
void dismiss_notice(Settings& settings, const std::string& id);

}  // namespace tolvane::ui
