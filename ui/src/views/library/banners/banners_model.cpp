/*
 * Decides what the launcher's update banner and the feed's notices say, without drawing anything.
 * The banner plan has two forms: while an update is under way it carries progress, otherwise it
 * offers either a self-update or a download address. Notices are filtered against the ids stored
 * in the settings, so dismissing one takes effect the next time the list is built.
 */
#include "ui/views/library/banners_model.h"

#include <algorithm>

#include "bidi/bidi.h"
#include "model/asset_choice.h"
#include "model/brand_profile.h"
#include "model/version.h"
#include "ui/app/format.h"
#include "ui/app/launcher_download.h"
#include "ui/i18n/message_template.h"
#include "ui/i18n/translation_catalog.h"

namespace tolvane::ui {
std::string launcher_progress_text(const native::DownloadProgress& progress) {
  switch (progress.stage) {
    case native::ProgressStage::Downloading:
      if (progress.total > 0) {
        const std::string done = byte_size_text(progress.done);
        const std::string total = byte_size_text(progress.total);
        return fill_placeholders(tr("Downloading {done} of {total}"), {{"done", done}, {"total", total}});
      }
      return std::string(tr("Downloading…"));
    case native::ProgressStage::Reconnecting:
      return std::string(tr("Downloading…"));
    case native::ProgressStage::Verifying:
      return std::string(tr("Verifying…"));
    case native::ProgressStage::WaitingForOtherApp:
      return std::string(tr("Waiting for other installs…"));
    case native::ProgressStage::Installing:
    case native::ProgressStage::Removing:
      return std::string(tr("Installing, then restarting…"));
  }
  return {};
}

LauncherBannerPlan launcher_banner_plan(const LauncherApp& app, const model::Release& release) {
  LauncherBannerPlan plan;
  const std::string version = model::version_label(release);
  plan.title = fill_placeholders(tr("Tolvane {version} is available."), {{"version", version}});
  plan.page_url = release.html_url;
  if (app.launcher_progress) {
    const native::DownloadProgress& progress = *app.launcher_progress;
    plan.progress_text = launcher_progress_text(progress);
    if (progress.stage == native::ProgressStage::Downloading && progress.total > 0) {
      // Divided as doubles, since a float cannot hold large byte counts exactly, and clamped in
      // case more arrives than was announced.
      plan.fraction = std::clamp(
          static_cast<float>(static_cast<double>(progress.done) / static_cast<double>(progress.total)), 0.0f, 1.0f);
    }
    plan.cancel = progress.stage == native::ProgressStage::WaitingForOtherApp;
    // Returning here leaves self_update and download_url at their defaults, so no second update is
    // offered beside a running one.
    return plan;
  }
  plan.self_update = app.self_update_supported;
  if (!plan.self_update)
    plan.download_url = launcher_download_url(*app.profile, release, app.platform_os, app.platform_arch);
  return plan;
}

bool banner_text_rtl(std::string_view text, bool from_feed, bool interface_rtl) {
  // Feed text may be in another language than the interface, so its first strongly directional
  // character decides; the interface direction serves when there is none.
  return from_feed ? bidi::first_strong_rtl(text, interface_rtl) : interface_rtl;
}

std::vector<model::Notice> visible_announcements(const LauncherApp& app) {
  std::vector<model::Notice> shown;
  for (const model::Notice& notice : app.feed_notices) {
    // Counted after filtering, so dismissing one notice lets a later one move up into its place.
    if (shown.size() == kMaxAnnouncements) break;
    if (!app.settings.dismissed_notices.contains(notice.id)) shown.push_back(notice);
  }
  return shown;
}

void dismiss_notice(Settings& settings, const std::string& id) { settings.dismissed_notices.insert(id); }

}  // namespace tolvane::ui
