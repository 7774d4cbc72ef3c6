#pragma once
// The settings dialog's one piece of behaviour: while it is drawn it keeps the download cache's
// figures fresh, asking the backend at most every five seconds.

#include <optional>

#include "native/backend/backend_request.h"
#include "ui/app/launcher_app.h"

namespace tolvane::ui {

// Seconds between two questions, counted from the last question or the last answer.
inline constexpr double kDownloadCacheInspectInterval = 5.0;

// No figures are kept yet, or they were written more than the interval before `now` (input time).
bool download_cache_inspect_due(const std::optional<DownloadCacheMemory>& memory, double now);

// When due: marks the kept figures (empty ones when there were none) as asked for at `now` and
// returns the DownloadCache Inspect request to send; none otherwise.
std::optional<native::BackendRequest> inspect_download_cache(LauncherApp& app, double now);

}  // namespace tolvane::ui
