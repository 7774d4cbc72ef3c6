#pragma once
// The installed-app scan, at start-up and for every ScanInstalled request: the downloads folder
// tidied (outside catalog mode) or the machine profile published (in catalog mode), then every
// app's installation and kept downloads reported.

#include <memory>

#include "model/brand_profile.h"
#include "native/backend/backend_services.h"
#include "native/jobs/backend_state.h"
#include "native/store/store.h"

namespace tolvane::native {

// What a scan owns.
struct StartupScanJob {
  std::shared_ptr<BackendState> state;
  UserDirs dirs;
  InstallPreferences preferences;  // taken when the scan was started
  model::HostPlatform platform;
  model::ProfileSnapshot profile;  // taken when the scan was started
};

// Detects every app of the profile, keeps what was found in the state's `installed` and pushes
// InstalledChanged for each, in the profile's order.
void report_installed_apps(const model::BrandProfile& profile, BackendState& state, InstalledPrograms& programs,
                           const model::Manifest& manifest);

// The worker body. Events: MachineProfile (catalog mode), InstalledChanged per app, then
// PartialDownload and DownloadReady per app; clears `scan_running` after the last of them.
void startup_scan_job(const StartupScanJob& job, const BackendServices& services);

}  // namespace tolvane::native
