#include "ui/app/refresh_requests.h"

namespace tolvane::ui {

void request_refresh(LauncherApp& app) {
  app.auto_update_queue.clear();
  // Sent even while a refresh runs: the backend decides what to drop.
  app.backend->submit(native::request::Refresh{true});
  app.backend->submit(native::request::ScanInstalled{});
  app.last_scan_at = app.backend->unix_now();
}

}  // namespace tolvane::ui
