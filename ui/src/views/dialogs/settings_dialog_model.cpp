/*
 * Limits how often the download cache is inspected by remembering when an inspection was last
 * asked for.
 */
#include "ui/views/dialogs/settings_dialog_model.h"

#include "native/backend/backend_request.h"

namespace tolvane::ui {

bool download_cache_inspect_due(const std::optional<DownloadCacheMemory>& memory, double now) {
  return !memory || now - memory->received_at > kDownloadCacheInspectInterval;
}

std::optional<native::BackendRequest> inspect_download_cache(LauncherApp& app, double now) {
  if (!download_cache_inspect_due(app.memory.download_cache, now)) return std::nullopt;
  DownloadCacheMemory& memory =
      app.memory.download_cache ? *app.memory.download_cache : app.memory.download_cache.emplace();
  // The time is stamped on asking, without waiting for an answer, so the frames drawn meanwhile do
  // not send the request again.
  memory.received_at = now;
  return native::request::DownloadCache{native::DownloadCacheAction::Inspect};
}

}  // namespace tolvane::ui
