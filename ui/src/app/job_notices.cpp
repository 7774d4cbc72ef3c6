#include "job_notices.h"

#include <optional>
#include <string>

#include "native/download/download.h"
#include "ui/i18n/translation_catalog.h"

namespace tolvane::ui {
namespace {

// The job ends the backend reports with the error flag set are matched byte for byte.
constexpr std::string_view kInstallCancelled = "install cancelled";  // after the download finished

}  // namespace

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
    if (row && !launcher && notice.message.starts_with(native::kDownloadFailedPrefix)) {
      row->download_failure = notice.message;
    }
    push_toast(app.toasts, input_time, notice.message, true);
  }
}

}  // namespace tolvane::ui
