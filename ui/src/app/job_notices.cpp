#include "job_notices.h"

#include <optional>
#include <string>

#include "model/brand_profile.h"
#include "native/download/download.h"
#include "ui/i18n/message_template.h"
#include "ui/i18n/translation_catalog.h"

namespace tolvane::ui {
namespace {

// The job ends the backend reports with the error flag set are matched byte for byte.
constexpr std::string_view kInstallCancelled = "install cancelled";  // after the download finished

// What the failed job was about, for the sentence that names the app.
std::string_view failed_job_template(bool launcher, bool download, std::optional<native::ProgressStage> stage,
                                     bool installed) {
  if (stage == native::ProgressStage::Removing) return "Couldn't uninstall {name}: {reason}";
  if (download) return "Couldn't download {name}: {reason}";
  if (launcher || installed) return "Couldn't update {name}: {reason}";
  return "Couldn't install {name}: {reason}";
}

}  // namespace

std::string job_failure_reason(std::string_view message) {
  if (message.starts_with(native::kDownloadFailedPrefix)) message.remove_prefix(native::kDownloadFailedPrefix.size());
  return tr_message(message);
}

void apply_notice(LauncherApp& app, double input_time, const native::event::Notice& notice) {
  const bool launcher = notice.app_id == launcher_id(app);
  std::optional<native::ProgressStage> stage;
  AppRow* row = find_app_row(app.apps, notice.app_id);
  if (launcher) {
    if (app.launcher_progress) stage = app.launcher_progress->stage;
    app.launcher_progress.reset();
  } else if (row && row->progress) {
    stage = row->progress->stage;
  }
  // A Notice ends every job.
  if (row) row->progress.reset();

  const auto info = [&](std::string_view english) {
    push_catalog_toast(app.toasts, input_time, std::string(english), false);
  };
  if (!notice.is_error) {
    push_toast(app.toasts, input_time, notice.message, false);
  } else if (notice.message == native::kDownloadPaused) {
    // The row shows the kept download; nothing to say.
  } else if (notice.message == native::kDownloadCancelled) {
    if (launcher) {
      info("Update cancelled");
    } else if (stage == native::ProgressStage::Removing || stage == native::ProgressStage::WaitingForOtherApp) {
      info("Uninstall cancelled");
    } else {
      info("Download cancelled");
    }
  } else if (notice.message == kInstallCancelled) {
    info(row && row->installer_kept ? "Install cancelled. The download is kept for the next try."
                                    : "Install cancelled");
  } else {
    // A download that failed for good says so on its card too, until the next attempt.
    const bool download = notice.message.starts_with(native::kDownloadFailedPrefix);
    if (row && !launcher && download) row->download_failure = notice.message;
    const std::string& name =
        launcher ? app.profile->launcher.name : (row && row->app ? row->app->name : std::string());
    // The engine's reason, in the window's language, after the app it is about; a reason that
    // names the app already stands alone.
    if (name.empty() || (!download && notice.message.find(name) != std::string::npos)) {
      push_toast(app.toasts, input_time, notice.message, true);
    } else {
      push_catalog_toast(app.toasts, input_time,
                         std::string(failed_job_template(launcher, download, stage, row && row->installed)), true,
                         {{"name", name}, {"reason", job_failure_reason(notice.message)}});
    }
  }
}

}  // namespace tolvane::ui
